#pragma once

// What the child process of a case does: draws every call of the case on
// one white image, counting how often each pixel is written, and judges
// the picture.

#include <functional>
#include <string>

#include "common/exercise/cases.h"
#include "common/exercise/judge.h"
#include "common/image.h"
#include "tools/check/summary.h"

namespace check {

// Draws one call into the case's image. The checker's own is
// drawWithRasterizer; tests pass others.
using Draw = std::function<void(Image&, const Call&)>;
void drawWithRasterizer(Image& image, const Call& call);

// Pixels around every case, on each side where the image has room.
constexpr int MARGIN = 4;
// The image the calls of a case are drawn on: from (0, 0) to the case's
// largest coordinate and MARGIN beyond.
struct Size {
  int width, height;
};
Size imageFor(const Case& c);

// The calls drawn in order on one image. A write is counted from the
// rasterizer's record of it (Rasterizer2D::Recording), each pixel of a
// span once; a pixel changed without a write the record hears of (through
// Image::put or data()) and no longer white counts as written once.
// `failure` is set, and the counts are not to be judged, when a call's
// writes overflow a record.
Counts drawCounted(const Case& c, const Draw& draw, std::string& failure);

// drawCounted, judged.
Summary drawAndJudge(const Case& c, const Draw& draw);

}  // namespace check
