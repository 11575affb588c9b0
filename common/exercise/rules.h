#pragma once

// What a correct line, rectangle, triangle and circle write, computed
// straight from their definitions with exact integer arithmetic and a test
// per pixel.
// These are the rules the exercises are judged by; they are deliberately
// not the incremental algorithms a learner writes. Beside each rule, what
// it says about one pixel, for the messages that name a broken rule.

#include <cstddef>
#include <string>
#include <vector>

namespace check {

struct Point {
  int x, y;
};
bool operator==(const Point& a, const Point& b);
bool operator!=(const Point& a, const Point& b);
// Row by row from row 0, left to right in a row.
bool operator<(const Point& a, const Point& b);
// "(12, 5)".
std::string text(const Point& p);

// One pixel, or two where either is right (a line passing exactly
// half-way between them); a correct primitive writes exactly one pixel of
// every slot and no pixel outside the slots. Of a tie the first is the one
// a step toward the end point reaches, the midpoint line's diagonal step
// on a tie, which the expected picture draws.
class Slot {
 public:
  Slot(Point only) : m_pixels{only, only}, m_size(1) {}
  Slot(Point first, Point second) : m_pixels{first, second}, m_size(2) {}
  std::size_t size() const { return m_size; }
  const Point& operator[](std::size_t i) const { return m_pixels[i]; }
  const Point& front() const { return m_pixels[0]; }
  const Point* begin() const { return m_pixels; }
  const Point* end() const { return m_pixels + m_size; }

 private:
  Point m_pixels[2];
  std::size_t m_size;
};
using Expectation = std::vector<Slot>;

// Any direction: both end points, one pixel for each coordinate along the
// major axis, its minor coordinate the integer nearest the ideal line.
Expectation expectLine(int x0, int y0, int x1, int y1);
// Every pixel from (x0, y0) to (x1, y1), both corners included.
Expectation expectRectangle(int x0, int y0, int x1, int y1);
// Any winding, y up: the pixels inside, and those on the boundary whose
// every edge through them is a top edge (horizontal, the triangle below
// it) or a left edge (the triangle on its right). Zero area: nothing.
Expectation expectTriangle(int x0, int y0, int x1, int y1, int x2, int y2);
// Pixels x0 ... x1 of row y, x0 <= x1.
struct Run {
  int x0, x1, y;
};
// The pixels of expectRectangle and expectTriangle as one run a row, from
// the lowest row up: a triangle's edge rules solved for each row instead
// of tested at every pixel of its bounding box, so that a picture of many
// large ones costs what filling them costs.
std::vector<Run> rectangleRuns(int x0, int y0, int x1, int y1);
std::vector<Run> triangleRuns(int x0, int y0, int x1, int y1, int x2, int y2);
// The eight mirror images (+-x, +-y), (+-y, +-x) around (mx, my) of the
// points (x, y), x = 0, 1, ... while x <= y, y the integer nearest
// sqrt(r^2 - x^2).
Expectation expectCircle(int mx, int my, int r);

// Whether p is a pixel of one of the call's slots, without listing them.
bool lineCovers(int x0, int y0, int x1, int y1, const Point& p);
bool rectangleCovers(int x0, int y0, int x1, int y1, const Point& p);
bool triangleCovers(int x0, int y0, int x1, int y1, int x2, int y2,
                    const Point& p);
bool circleCovers(int mx, int my, int r, const Point& p);

// What the rules say about one pixel p, as one line: a written pixel that
// does not belong, or a missing one. `distance` ranks them, for a pixel
// near several calls: the call with the smallest explains it.
struct Reason {
  std::string text;
  double distance;
};
// "end point (40, 17) not written", "pixel (12, 5): 5 is not the nearest
// row to the ideal line (4.4)", "pixel (50, 10) lies beyond the end point
// (40, 17)".
Reason lineReason(int x0, int y0, int x1, int y1, const Point& p, bool written);
// "pixel (9, 3) lies outside the rectangle", "pixel (2, 2) in the
// rectangle not written".
Reason rectangleReason(int x0, int y0, int x1, int y1, const Point& p,
                       bool written);
// Where p lies: inside, outside, or on an edge, named by its kind: "pixel
// (30, 0) lies on a bottom edge", "pixel (0, 2) lies on a left edge, which
// the triangle owns", "pixel (3, 2) lies outside the triangle", "pixel
// (0, 2) not written: it lies on a left edge, which the triangle owns".
Reason triangleReason(int x0, int y0, int x1, int y1, int x2, int y2,
                      const Point& p, bool written);
// "bottom" or "right" when p lies on such an edge of the triangle, which
// belongs to the triangle beside it (a pixel written twice where two
// meet); null otherwise.
const char* unownedEdge(int x0, int y0, int x1, int y1, int x2, int y2,
                        const Point& p);
// "pixel (13, 17): 17 is not the nearest row to the circle (16.63)".
Reason circleReason(int mx, int my, int r, const Point& p, bool written);
// The eight octants around the centre, counter-clockwise from the
// positive x axis: octant i holds the circle's pixels (dx, dy) from the
// centre that inOctant(i, dx, dy), those on its boundary (an axis or a
// diagonal, shared with the octant beside) included; its own are the
// others.
constexpr int OCTANTS = 8;
bool inOctant(int octant, int dx, int dy);
bool ownOfOctant(int octant, int dx, int dy);
// "octant east to north-east (0 <= dy <= dx)".
std::string octantName(int octant);

}  // namespace check
