#pragma once

// What the checker keeps of a case once it is judged, whatever the case's
// size: the counts, the first pixels of each kind, the rule it broke and a
// picture of bounded size. The child process that draws a case judges it
// and sends this back (encode, decode), so that the checker itself never
// holds more of a case than this.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/exercise/cases.h"
#include "common/exercise/judge.h"

namespace check {

// The part of the image a case's pictures show: the case, every written
// pixel and MARGIN around them, cut to the image; in cells of scale x
// scale pixels, so that it is never more than MAX_CELLS cells across or
// high. Cells top row first (highest y first). Width and height 0: no
// picture.
struct Picture {
  static constexpr int MAX_CELLS = 512;
  int x0 = 0, y0 = 0, width = 0, height = 0;  // in image pixels
  int scale = 1;
  int columns() const { return (width + scale - 1) / scale; }
  int rows() const { return (height + scale - 1) / scale; }
  // [row * columns() + column]: 1 where a cell holds an expected pixel.
  std::vector<std::uint8_t> expected;
  // The same cells: the most telling mark of their pixels. Empty when the
  // calls did not all return.
  std::vector<Mark> actual;
};

struct Summary {
  // Why the calls did not all return: "timed out", "check failed: y <
  // height() (x 12, ...)", "crashed: signal 11", ...; empty when they did,
  // and then the rest holds the judgement.
  std::string failure;
  std::size_t missing = 0, extra = 0, twice = 0;
  // The first FIRST pixels of each kind, row 0 first.
  static constexpr std::size_t FIRST = 10;
  std::vector<Point> firstMissing, firstExtra, firstTwice;
  // The first rule the case breaks, in one line: "end point (40, 17) not
  // written"; empty when it breaks none.
  std::string message;
  // Lines and circles may write a pixel twice: "3 pixels written twice
  // (allowed for lines and circles)"; empty otherwise.
  std::string note;
  Picture picture;
};

// The case judged on what its calls drew.
Summary summarize(const Case& c, const Judgement& j);
// A case whose calls did not all return: the failure and the expected
// picture, worked out again here. A case larger than MAX_REDRAWN (its
// image's pixels times its calls) gets no picture (width 0), so that
// this work stays bounded whatever the case holds.
constexpr std::size_t MAX_REDRAWN = std::size_t(1) << 24;
Summary unjudged(const Case& c, const std::string& failure);

// The summary as bytes, and back; decode is false, leaving `summary`
// unspecified, for bytes that are not a summary's.
std::string encode(const Summary& summary);
bool decode(const std::string& bytes, Summary& summary);
// No encoded summary is longer.
constexpr std::size_t MAX_ENCODED =
    std::size_t(2) * Picture::MAX_CELLS * Picture::MAX_CELLS + (1 << 16);

}  // namespace check
