// The primitives: the exercise. Each writes its pixels with plot(x, y),
// or a whole row with span(x0, x1, y); common/exercise/rules.h says what
// each must draw. These bodies are the starting points.
#include "common/rasterizer2d.h"

#include <algorithm>
#include <utility>

// The midpoint line for the first octant only, 0 <= y1 - y0 <= x1 - x0.
void Primitives2D::line(int x0, int y0, int x1, int y1) {
  int x = x0, y = y0;
  const int dx = x1 - x0, dy = y1 - y0;
  const int delta_E = 2 * dy, delta_NE = 2 * (dy - dx);
  int d = 2 * dy - dx;
  plot(x, y);
  while (x < x1) {
    if (d >= 0) {  // a tie takes the diagonal step
      d += delta_NE;
      ++x;
      ++y;
    } else {
      d += delta_E;
      ++x;
    }
    plot(x, y);
  }
}

void Primitives2D::rectangle(int x0, int y0, int x1, int y1) {
  if (x1 < x0) std::swap(x0, x1);
  if (y1 < y0) std::swap(y0, y1);
  for (int y = y0; y <= y1; ++y) span(x0, x1, y);
}

// The bounding box of the three vertices.
void Primitives2D::triangle(int x0, int y0, int x1, int y1, int x2, int y2) {
  const int xmin = std::min({x0, x1, x2}), xmax = std::max({x0, x1, x2});
  const int ymin = std::min({y0, y1, y2}), ymax = std::max({y0, y1, y2});
  for (int y = ymin; y <= ymax; ++y) span(xmin, xmax, y);
}

// The octant from the top of the circle clockwise to the 45 degree
// diagonal, each point (x, y) plotted at (mx + x, my + y).
void Primitives2D::circle(int mx, int my, int r) {
  int x = 0, y = r;
  int d = 5 - 4 * r;  // decision value scaled by 4
  plot(mx + x, my + y);
  while (y > x) {
    const int delta_E = 4 * (2 * x + 3), delta_SE = 4 * (2 * (x - y) + 5);
    if (d < 0) {
      d += delta_E;
      ++x;
    } else {  // a tie steps south-east
      d += delta_SE;
      ++x;
      --y;
    }
    plot(mx + x, my + y);
  }
}
