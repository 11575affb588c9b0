#pragma once

// The checker's verdicts and how they are shown: a line per case, the
// expected and actual pixels of a failed case as ASCII rows, and, for a
// folder, PNG pictures with an index.html.

#include <ostream>
#include <string>
#include <vector>

#include "tools/check/cases.h"
#include "tools/check/runner.h"

namespace check {

struct Verdict {
  Case c;
  Outcome outcome;
  // One per call, when every call returned.
  std::vector<Judgement> judgements;
  bool pass() const;
};
Verdict judge(const Case& c, const Outcome& outcome);

// What one pixel of a case's pictures shows.
enum class Mark { empty, right, missing, extra };

// The part of the image a verdict shows: the case, every written pixel and
// MARGIN around them, cut to the image. Rows top first (highest y first).
struct Pictures {
  int x0, y0, width, height;
  std::vector<std::vector<bool>> expected;  // [row][column]
  std::vector<std::vector<Mark>> actual;    // empty when nothing returned
};
Pictures picturesOf(const Verdict& v);

// "PASS line octant 2: line(10, 10, 13, 19)"; after a FAIL its reason and
// the pictures side by side (# right, ? missing, ! extra).
void report(std::ostream& out, const Verdict& v);

// Writes P-expected.png, P-actual.png and P-difference.png for every
// failed case (P its `picture`, see picture_files.h), each image pixel an
// 8 x 8 block (smaller above 256 pixels), highest row on top, and
// index.html showing them; false with
// `error` set when something cannot be written.
bool writePictures(const std::string& folder,
                   const std::vector<Verdict>& verdicts, std::string& error);

}  // namespace check
