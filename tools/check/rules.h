#pragma once

// What a correct line, triangle and circle write, computed straight from
// their definitions with exact integer arithmetic and a test per pixel.
// These are the rules the exercises are judged by; they are deliberately
// not the incremental algorithms a learner writes.

#include <vector>

namespace check {

struct Point {
  int x, y;
};
bool operator==(const Point& a, const Point& b);
bool operator<(const Point& a, const Point& b);

// Each slot is one pixel, or two where either is right (a line passing
// exactly half-way between them); a correct primitive writes exactly one
// pixel of every slot and no pixel outside the slots.
using Slot = std::vector<Point>;
using Expectation = std::vector<Slot>;

// Any direction: both end points, one pixel for each coordinate along the
// major axis, its minor coordinate the integer nearest the ideal line.
Expectation expectLine(int x0, int y0, int x1, int y1);
// Any winding, y up: the pixels inside, and those on the boundary whose
// every edge through them is a top edge (horizontal, the triangle below
// it) or a left edge (the triangle on its right). Zero area: nothing.
Expectation expectTriangle(int x0, int y0, int x1, int y1, int x2, int y2);
// The eight mirror images (+-x, +-y), (+-y, +-x) around (mx, my) of the
// points (x, y), x = 0, 1, ... while x <= y, y the integer nearest
// sqrt(r^2 - x^2).
Expectation expectCircle(int mx, int my, int r);

// A picture judged against an expectation. Every written pixel is either
// right or extra; every slot without a written pixel is missing its first
// pixel. `expected` is the expectation resolved by the picture: the pixel
// written in each slot, or its first.
struct Judgement {
  std::vector<Point> expected, right, missing, extra;
  bool pass() const { return missing.empty() && extra.empty(); }
};
// `written`: the pixels a primitive wrote, in any order, each once.
Judgement judge(const Expectation& expectation,
                const std::vector<Point>& written);

}  // namespace check
