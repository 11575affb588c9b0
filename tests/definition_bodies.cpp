// The primitives' bodies as their definitions draw them
// (common/exercise/rules.h), in place of the exercise file's. Every test
// but the exercise's and the starter's links these, so that what the
// record, its views, the scenes, the window and the tools are seen to do
// never depends on the exercise, finished or not. Linked as objects, they
// come before dotloom::core, whose exercise file the linker then leaves
// out. A tie, where the ideal line passes half-way between two pixels,
// takes the lower one, as the expected picture does.
#include <cstddef>
#include <utility>

#include "common/exercise/rules.h"
#include "common/rasterizer2d.h"

// Pixel by pixel from (x0, y0) on.
void Rasterizer2D::drawLine(int x0, int y0, int x1, int y1) {
  for (const check::Slot& slot : check::expectLine(x0, y0, x1, y1))
    plot(slot.front().x, slot.front().y);
}

// Row by row, as the exercise file fills it.
void Rasterizer2D::drawRectangle(int x0, int y0, int x1, int y1) {
  if (x1 < x0) std::swap(x0, x1);
  if (y1 < y0) std::swap(y0, y1);
  for (int y = y0; y <= y1; ++y) span(x0, x1, y);
}

// Row by row from the bottom, each row's pixels side by side one span.
void Rasterizer2D::drawTriangle(int x0, int y0, int x1, int y1, int x2,
                                int y2) {
  const check::Expectation pixels =
      check::expectTriangle(x0, y0, x1, y1, x2, y2);
  for (std::size_t i = 0; i < pixels.size();) {
    const check::Point first = pixels[i].front();
    std::size_t end = i + 1;
    while (end < pixels.size() && pixels[end].front().y == first.y &&
           pixels[end].front().x == pixels[end - 1].front().x + 1)
      ++end;
    span(first.x, pixels[end - 1].front().x, first.y);
    i = end;
  }
}

// Each pixel of the circle once, row by row from the bottom.
void Rasterizer2D::drawCircle(int mx, int my, int r) {
  for (const check::Slot& slot : check::expectCircle(mx, my, r))
    plot(slot.front().x, slot.front().y);
}
