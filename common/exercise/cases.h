#pragma once

// The cases the checker runs: the built-in table, grouped by exercise, and
// a teacher's own, read from a file of lines such as "line 2 3 40 17".

#include <cstddef>
#include <string>
#include <vector>

#include "common/exercise/primitive_table.h"
#include "common/exercise/rules.h"

namespace check {

// One primitive call, its primitive's argCount numbers in the order of the
// Rasterizer2D arguments.
struct Call {
  Shape shape;
  std::vector<int> args;
};
// "line(10, 10, 13, 19)".
std::string describe(const Call& call);
// Reads what describe() writes, or a call of a case file ("line 10 10 13
// 19", see parseCases); "" when it is good, else what is wrong with it.
std::string parseCall(const std::string& text, Call& call);
Expectation expectationOf(const Call& call);

// One or more calls of one primitive, drawn together on one image and
// judged together (a pair of triangles sharing an edge writes every pixel
// of their union exactly once).
struct Case {
  std::string label;  // "line octant 2", "shared diagonal" or "mine.txt:3"
  Shape shape;
  std::vector<Call> calls;
  // "mine.txt:3" for a case of a file, "" for a built-in one.
  std::string origin{};
  // The stem of its pictures' file names in --out, "line-octant-2"; see
  // picture_files.h.
  std::string picture{};
  // What passing it is worth.
  unsigned points = 1;
};
// "line(...)" or "triangle(...) + triangle(...)".
std::string describe(const Case& c);

// Coordinates of file cases lie in 0 ... MAX_COORDINATE, and no pixel of a
// case may lie below 0: the call runs exactly as written, on an image from
// (0, 0) up to the case and a margin beyond it.
constexpr int MAX_COORDINATE = 2000;

std::vector<Case> builtInCases();

// Reads cases, one per line: "[N points,] [NAME:] CALL [; CALL]...", each
// CALL one of
// "line x0 y0 x1 y1", "triangle x0 y0 x1 y1 x2 y2", "circle mx my r", all
// the calls of a line of one primitive; "#" starts a comment; blank lines
// are skipped. A case without a name is labelled "FILE:LINE". Every bad
// line gives an error, "FILE:LINE: what is wrong"; with any error no case
// is kept. A control character anywhere but a tab makes a line bad; the
// file's name in labels and messages has its control characters escaped.
// A case is worth one point unless its line gives 0 ... MAX_POINTS ("3
// points, shared diagonal: ...", "1 point, line 2 3 40 17").
constexpr std::size_t MAX_CALLS = 64;
constexpr unsigned MAX_POINTS = 1000;
struct CaseFile {
  std::vector<Case> cases;
  std::vector<std::string> errors;
};
CaseFile parseCases(const std::string& text, const std::string& fileName);

}  // namespace check
