// The primitives' bodies as their definitions draw them
// (common/exercise/rules.h), in place of the exercise file's. Every test
// but the exercise's and the starter's links these, so that what the
// record, its views, the scenes, the window and the tools are seen to do
// never depends on the exercise, finished or not. Linked as objects, they
// come before dotloom::core, whose exercise file the linker then leaves
// out. A tie, where the ideal line passes half-way between two pixels,
// takes the pixel toward the end point, as the expected picture does.
#include "common/exercise/rules.h"
#include "common/rasterizer2d.h"

// Pixel by pixel from (x0, y0) on.
void Primitives2D::line(int x0, int y0, int x1, int y1) {
  for (const check::Slot& slot : check::expectLine(x0, y0, x1, y1))
    plot(slot.front().x, slot.front().y);
}

// A row at a time, as the exercise file fills it.
void Primitives2D::rectangle(int x0, int y0, int x1, int y1) {
  for (const check::Run& run : check::rectangleRuns(x0, y0, x1, y1))
    span(run.x0, run.x1, run.y);
}

// Row by row from the bottom, each row's pixels side by side one span.
void Primitives2D::triangle(int x0, int y0, int x1, int y1, int x2, int y2) {
  for (const check::Run& run : check::triangleRuns(x0, y0, x1, y1, x2, y2))
    span(run.x0, run.x1, run.y);
}

// Each pixel of the circle once, row by row from the bottom.
void Primitives2D::circle(int mx, int my, int r) {
  for (const check::Slot& slot : check::expectCircle(mx, my, r))
    plot(slot.front().x, slot.front().y);
}
