// The primitives' bodies drawn by their definitions (common/exercise/rules.h),
// in place of the exercise file, for tests that draw whole scenes through
// Rasterizer2D: lines and circles plot the first pixel of each slot,
// rectangles and triangles write their rows as spans.
#include <algorithm>
#include <utility>

#include "common/exercise/rules.h"
#include "common/rasterizer2d.h"

void Rasterizer2D::drawLine(int x0, int y0, int x1, int y1) {
  for (const check::Slot& slot : check::expectLine(x0, y0, x1, y1))
    plot(slot.front().x, slot.front().y);
}

void Rasterizer2D::drawRectangle(int x0, int y0, int x1, int y1) {
  if (x1 < x0) std::swap(x0, x1);
  if (y1 < y0) std::swap(y0, y1);
  for (int y = y0; y <= y1; ++y) span(x0, x1, y);
}

void Rasterizer2D::drawTriangle(int x0, int y0, int x1, int y1, int x2,
                                int y2) {
  // Row by row, left to right: each stretch of pixels side by side a span.
  const check::Expectation slots =
      check::expectTriangle(x0, y0, x1, y1, x2, y2);
  for (std::size_t i = 0; i < slots.size();) {
    const check::Point first = slots[i].front();
    std::size_t end = i + 1;
    while (end < slots.size() && slots[end].front().y == first.y &&
           slots[end].front().x == slots[end - 1].front().x + 1)
      ++end;
    span(first.x, slots[end - 1].front().x, first.y);
    i = end;
  }
}

void Rasterizer2D::drawCircle(int mx, int my, int r) {
  for (const check::Slot& slot : check::expectCircle(mx, my, r))
    plot(slot.front().x, slot.front().y);
}
