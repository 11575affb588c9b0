#pragma once

// The checker's verdicts and how they are shown: a line per case, the
// expected and actual pixels of a failed case as ASCII rows, and, for a
// folder, PNG pictures with an index.html.

#include <ostream>
#include <string>
#include <vector>

#include "common/exercise/cases.h"
#include "tools/check/summary.h"

namespace check {

struct Verdict {
  Case c;
  Summary summary;
  // Every call returned, nothing is missing or extra, and a triangle case
  // wrote no pixel twice.
  bool pass() const;
};

// "PASS line octant 2: line(10, 10, 13, 19)"; after a FAIL the rule it
// broke, its counts, the pictures side by side (# right, ? missing, !
// extra, 2 written twice) with their columns labelled every 5, the first
// pixels of each kind, and the command that opens its first call in the
// window's playground.
void report(std::ostream& out, const Verdict& v);

// After a case's report, what the program drawing it printed, under
// "  output:", each line indented; nothing when it printed nothing.
void reportOutput(std::ostream& out, const std::string& output);
// Writes P-expected.png, P-actual.png and P-difference.png of a failed
// case (only the expected one when its calls did not all return; P its
// `picture`, see picture_files.h), each picture cell an 8 x 8 block
// (smaller above 256 cells), highest row on top; then drops the picture's
// cells, so that a checker that writes them as its cases are judged keeps
// none. Nothing for a passed case or one already written. False with
// `error` set when something cannot be written.
bool writeCasePictures(const std::string& folder, Verdict& v,
                       std::string& error);

// The pictures of every failed case not yet written, and index.html
// showing them all, and `output` (what the program drawing them printed)
// when there is any; false with `error` set when something cannot be
// written.
bool writePictures(const std::string& folder, std::vector<Verdict>& verdicts,
                   std::string& error, const std::string& output = "");

}  // namespace check
