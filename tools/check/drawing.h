#pragma once

// What the child process of a case does: draws every call of the case on
// one white image, counting how often each pixel is written, and judges
// the picture.

#include <cstddef>
#include <cstdint>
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

// What a case's drawing sends to its judge, in another process: the
// counts, or why they are not to be judged (drawCounted's failure). The
// judge takes only a drawing of the case's own image size.
std::string encodeDrawing(const Counts& counts, const std::string& failure);
bool decodeDrawing(const std::string& bytes, const Case& c, Counts& counts,
                   std::string& failure);
// No drawing of the case encodes longer.
std::size_t maxDrawing(const Case& c);

// Numbers in the bytes that processes send each other: seven bits a byte,
// lowest first. takeNumber is false for one that is cut off or above
// `most`.
void putNumber(std::string& out, std::uint64_t n);
bool takeNumber(const std::string& in, std::size_t& at, std::uint64_t most,
                std::uint64_t& n);

}  // namespace check
