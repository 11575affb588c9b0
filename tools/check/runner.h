#pragma once

// Runs the calls of one case in a child process with a time limit, so that
// a primitive that loops forever, fails a bounds check or crashes costs
// that case alone.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "common/image.h"
#include "platform/child_process.h"
#include "tools/check/cases.h"

namespace check {

// Draws one call into a fresh white image. The checker's own is
// drawWithRasterizer; tests pass others.
using Draw = std::function<void(Image&, const Call&)>;
void drawWithRasterizer(Image& image, const Call& call);

// Pixels around every case, on each side where the image has room.
constexpr int MARGIN = 4;
// The image every call of a case is drawn on: from (0, 0) to the case's
// largest coordinate and MARGIN beyond.
struct Size {
  int width, height;
};
Size imageFor(const Case& c);

struct Outcome {
  // Empty when every call returned; else why not: "timed out", "check
  // failed: y < height() (x 12, ...)", "crashed: signal 11", ...
  std::string failure;
  // For each call the pixels it wrote (those no longer white).
  std::vector<std::vector<Point>> written;
};

// The child's work for a case: draws each of its calls on a fresh image
// and sends the pixels written. The program's main hands it to
// platform::runChildIfAsked too, where a child is a new process.
platform::ChildWork caseWork(const Draw& draw);

// Besides the time limit a case has 2 GiB of memory, 1 s of processor
// time more than its time, no processes of its own and files of at most
// 16 MiB; it runs in a process group of its own, killed as a whole.
constexpr std::chrono::milliseconds TIME_LIMIT{2000};
Outcome runCase(const Case& c, const Draw& draw,
                std::chrono::milliseconds limit = TIME_LIMIT);

}  // namespace check
