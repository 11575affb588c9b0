// Bodies that draw through other primitives while they run, linked in
// place of the exercise file: a line that also writes its first end point
// through a rasterizer of its own, a triangle drawn as its three edges
// through its own line. The record keeps each as the one call that code
// made, and the checker judges it by its pixels.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/exercise/rules.h"
#include "common/rasterizer2d.h"
#include "common/record/write_record.h"
#include "tools/check/drawing.h"

void Primitives2D::line(int x0, int y0, int x1, int y1) {
  for (const check::Slot& slot : check::expectLine(x0, y0, x1, y1))
    plot(slot.front().x, slot.front().y);
  Rasterizer2D own(m_image);
  own.rectangle(x0, y0, x0, y0);
}

void Primitives2D::rectangle(int x0, int y0, int x1, int y1) {
  if (x1 < x0) std::swap(x0, x1);
  if (y1 < y0) std::swap(y0, y1);
  for (int y = y0; y <= y1; ++y) span(x0, x1, y);
}

void Primitives2D::triangle(int x0, int y0, int x1, int y1, int x2, int y2) {
  line(x0, y0, x1, y1);
  line(x1, y1, x2, y2);
  line(x2, y2, x0, y0);
}

void Primitives2D::circle(int mx, int my, int r) {
  for (const check::Slot& slot : check::expectCircle(mx, my, r))
    plot(slot.front().x, slot.front().y);
}

namespace {

std::vector<std::string> callsOf(const WriteRecord& record) {
  std::vector<std::string> calls;
  for (const WriteRecord::Call& call : record.calls())
    calls.push_back(WriteRecord::text(call));
  return calls;
}

}  // namespace

TEST(NestedCalls, AreWritesOfTheCallThatRuns) {
  struct Drawn {
    const char* what;
    void (*draw)(Rasterizer2D& rast);
    std::vector<std::string> calls;
    std::uint64_t pixelWrites;
  };
  const Drawn cases[] = {
      {"a line with a rasterizer of its own",
       [](Rasterizer2D& rast) { rast.line(0, 0, 5, 2); },
       {"line(0, 0, 5, 2)"},
       6 + 1},
      {"a triangle of three such lines, in two colours",
       [](Rasterizer2D& rast) {
         rast.triangle(0, 0, 4, 0, 0, 4);
         rast.color(1, 0, 0);
         rast.triangle(10, 0, 14, 0, 10, 4);
       },
       // The black end points amid red lines are writes of no call of
       // their colour, and so are the red ones after them.
       {"triangle(0, 0, 4, 0, 0, 4)", "triangle(10, 0, 14, 0, 10, 4)",
        "unnamed()", "unnamed()", "unnamed()", "unnamed()", "unnamed()"},
       36},  // two triangles of three lines, each 5 pixels and its end point
  };
  for (const Drawn& c : cases) {
    SCOPED_TRACE(c.what);
    Image image(20, 10);
    WriteRecord record(image);
    const Rasterizer2D::Recording recording(record);
    Rasterizer2D rast(image);
    rast.clear();
    c.draw(rast);
    EXPECT_TRUE(record.complete());
    EXPECT_EQ(callsOf(record), c.calls);
    EXPECT_EQ(record.pixelWrites(), c.pixelWrites);
  }
}

TEST(NestedCalls, AreJudgedByTheirPixels) {
  const check::CaseFile file =
      check::parseCases("line 0 0 5 2\nline 3 9 0 0\n", "nested.txt");
  ASSERT_TRUE(file.errors.empty());
  for (const check::Case& c : file.cases) {
    SCOPED_TRACE(c.label);
    const check::Summary s = check::drawAndJudge(c, check::drawWithRasterizer);
    EXPECT_EQ(s.failure, "");
    EXPECT_EQ(s.missing + s.extra, 0u);
    EXPECT_EQ(s.message, "");
  }
}
