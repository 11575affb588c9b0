#pragma once

// What the checker's tests draw instead of a learner's primitives, and the
// checker run in-process on it.

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "tools/check/checker.h"

namespace check {

// Draws what the rules expect, pixel by pixel: the checker's own
// statement of a correct result, not an algorithm.
inline void drawExpected(Image& image, const Call& call) {
  for (const Slot& slot : expectationOf(call))
    image.put(unsigned(slot[0].x), unsigned(slot[0].y), {0, 0, 0, 255});
}

// A result one pixel short: the last pixel of every line longer than one
// pixel is dropped.
inline void drawAllButTheEnd(Image& image, const Call& call) {
  const Expectation e = expectationOf(call);
  const bool drop = call.shape == Shape::line && e.size() > 1;
  for (std::size_t i = 0; i + drop < e.size(); ++i)
    image.put(unsigned(e[i][0].x), unsigned(e[i][0].y), {0, 0, 0, 255});
}

struct Checked {
  int status;
  std::string out, err;
};

// No draw given here loops, and a case of 2000 pixels takes a while to
// draw and judge under a sanitizer on a busy machine: time enough.
inline Checked checkWith(const std::vector<std::string>& args,
                         const Draw& draw) {
  std::ostringstream out, err;
  const int status = runChecker(args, draw, out, err, std::chrono::seconds(10));
  return {status, out.str(), err.str()};
}

}  // namespace check
