#pragma once

// The cases the checker runs: the built-in table, grouped by exercise, and
// a teacher's own, read from a file of lines such as "line 2 3 40 17".

#include <string>
#include <vector>

#include "tools/check/rules.h"

namespace check {

enum class Shape { line, triangle, circle };
const char* name(Shape shape);

// One primitive call: 4 numbers for a line, 6 for a triangle, 3 for a
// circle, in the order of the Rasterizer2D arguments.
struct Call {
  Shape shape;
  std::vector<int> args;
};
// "line(10, 10, 13, 19)".
std::string describe(const Call& call);
Expectation expectationOf(const Call& call);

// One or more calls of one primitive, each drawn on its own fresh image
// and judged on its own; shown together (a pair of triangles sharing an
// edge writes every pixel of their union exactly once).
struct Case {
  std::string label;  // "line octant 2", or "mine.txt:3"
  Shape shape;
  std::vector<Call> calls;
};
// "line(...)" or "triangle(...) + triangle(...)".
std::string describe(const Case& c);

// Coordinates of file cases lie in 0 ... MAX_COORDINATE, and no pixel of a
// case may lie below 0: the call runs exactly as written, on an image from
// (0, 0) up to the case and a margin beyond it.
constexpr int MAX_COORDINATE = 2000;

std::vector<Case> builtInCases();

// Reads cases, one per line ("line x0 y0 x1 y1", "triangle x0 y0 x1 y1 x2
// y2", "circle mx my r"; "#" starts a comment; blank lines are skipped).
// On a bad line, `error` is "FILE:LINE: what is wrong" and no case is kept.
// A control character anywhere but a tab makes a line bad; the file's name
// in labels and messages has its control characters escaped.
struct CaseFile {
  std::vector<Case> cases;
  std::string error;
};
CaseFile parseCases(const std::string& text, const std::string& fileName);

}  // namespace check
