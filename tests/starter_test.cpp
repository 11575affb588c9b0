// The shipped starting points of the exercises, pinned exactly: the
// first-octant line, the bounding-box triangle and the one-octant circle.
// Completing an exercise makes these fail (cleanly: every image holds the
// complete primitive); ctest carries them under the label "starter", so
//   ctest -LE starter
// runs everything else.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ascii_image.h"
#include "common/rasterizer2d.h"

using Points = std::vector<std::pair<int, int>>;

namespace {

struct LineCase {
  int x0, y0, x1, y1;
  Points pixels;
};

std::string describe(const LineCase& c) {
  return "line(" + std::to_string(c.x0) + ", " + std::to_string(c.y0) + ", " +
         std::to_string(c.x1) + ", " + std::to_string(c.y1) + ")";
}

}  // namespace

// Any input runs the first-octant steps: x advances by one per step, y by zero
// or one, so steep, falling and backward lines come out shortened.
TEST(Starter, LineWritesExactlyTheMidpointPixels) {
  const std::vector<LineCase> cases = {
      {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
      // d starts at 0: a tie takes the diagonal step.
      {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
      {2, 1, 6, 3, {{2, 1}, {3, 2}, {4, 2}, {5, 3}, {6, 3}}},
      {0, 0, 6, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 1}, {6, 1}}},
      {0, 0, 4, 4, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}},
      {1, 3, 5, 3, {{1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}}},
      {3, 3, 3, 3, {{3, 3}}},
      // Steep: stops at x1, below y1.
      {0, 0, 2, 5, {{0, 0}, {1, 1}, {2, 2}}},
      // Falling: runs along the start row.
      {0, 5, 5, 0, {{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}}},
      // Backward or vertical: only the start pixel.
      {5, 0, 0, 0, {{5, 0}}},
      {6, 5, 0, 0, {{6, 5}}},
      {2, 0, 2, 4, {{2, 0}}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(describe(c));
    Image image(7, 6);
    Rasterizer2D(image).line(c.x0, c.y0, c.x1, c.y1);
    EXPECT_TRUE(ascii::sameImage(image, ascii::fromPoints(7, 6, c.pixels)));
  }
}

TEST(Starter, TriangleFillsTheBoundingBoxOfItsVertices) {
  const std::vector<std::string> box = {
      ".......",  //
      ".####..",  //
      ".####..",  //
      ".####..",  //
      ".####..",  //
      ".####..",  //
      ".......",
  };
  struct Case {
    int x0, y0, x1, y1, x2, y2;
    std::vector<std::string> rows;
  };
  const std::vector<Case> cases = {
      {1, 1, 4, 2, 2, 5, box},
      {2, 5, 1, 1, 4, 2, box},
      {4, 2, 2, 5, 1, 1, box},
      {0,
       0,
       2,
       0,
       0,
       2,
       {".......", ".......", ".......", ".......", "###....", "###....",
        "###...."}},
      {3,
       3,
       3,
       3,
       3,
       3,
       {".......", ".......", ".......", "...#...", ".......", ".......",
        "......."}},
      // Collinear vertices still fill their box.
      {1,
       6,
       3,
       6,
       6,
       6,
       {".######", ".......", ".......", ".......", ".......", ".......",
        "......."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "triangle(" << c.x0 << ", " << c.y0 << ", " << c.x1 << ", "
                 << c.y1 << ", " << c.x2 << ", " << c.y2 << ")");
    Image image(7, 7);
    Rasterizer2D(image).triangle(c.x0, c.y0, c.x1, c.y1, c.x2, c.y2);
    EXPECT_TRUE(ascii::matchesRows(image, c.rows));
  }
}

// One octant from the top point clockwise to the diagonal; each octant point
// (x, y) lands at (mx + x, my + y). The image holds the whole circle.
TEST(Starter, CircleWritesOneOctantAroundTheCentre) {
  struct Case {
    int mx, my, r;
    Points octant;
  };
  const std::vector<Case> cases = {
      {3, 4, 0, {{0, 0}}},
      {1, 1, 1, {{0, 1}, {1, 0}}},
      {5, 5, 1, {{0, 1}, {1, 0}}},
      {5, 5, 5, {{0, 5}, {1, 5}, {2, 5}, {3, 4}, {4, 3}}},
      {12, 6, 5, {{0, 5}, {1, 5}, {2, 5}, {3, 4}, {4, 3}}},
      {7, 8, 7, {{0, 7}, {1, 7}, {2, 7}, {3, 6}, {4, 6}, {5, 5}}},
      {11,
       12,
       10,
       {{0, 10}, {1, 10}, {2, 10}, {3, 10}, {4, 9}, {5, 9}, {6, 8}, {7, 7}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "circle(" << c.mx << ", " << c.my << ", " << c.r << ")");
    Points pixels;
    for (const auto& [x, y] : c.octant) pixels.emplace_back(c.mx + x, c.my + y);
    Image image(23, 23);
    Rasterizer2D(image).circle(c.mx, c.my, c.r);
    EXPECT_TRUE(ascii::sameImage(image, ascii::fromPoints(23, 23, pixels)));
  }
}

// The triangle of each box with one vertex on each of its sides.
void boxTriangle(Image& image, int xmin, int ymin, int xmax, int ymax) {
  Rasterizer2D(image).triangle(xmax, ymin, xmin, ymax, xmin, ymin);
}

// The box fill writes the same pixels as a rectangle over the box.
TEST(Starter, TriangleWritesTheBoxAsSpans) {
  const std::vector<std::vector<int>> boxes = {
      {0, 0, 0, 0}, {6, 4, 6, 4}, {0, 1, 6, 3}, {4, 0, 4, 4}, {0, 0, 6, 4}};
  for (const auto& b : boxes) {
    SCOPED_TRACE(testing::Message() << "box " << b[0] << ", " << b[1] << " .. "
                                    << b[2] << ", " << b[3]);
    Image expected(7, 5), actual(7, 5);
    Rasterizer2D(expected).rectangle(b[0], b[1], b[2], b[3]);
    boxTriangle(actual, b[0], b[1], b[2], b[3]);
    EXPECT_TRUE(ascii::sameImage(actual, expected));
  }
}

// A box that leaves the image fails the check that a put of each of its
// pixels, row by row, would fail first.
TEST(StarterDeathTest, TriangleLeavesTheImageWherePutWould) {
  struct Case {
    int xmin, ymin, xmax, ymax;
    const char* check;
  };
  const std::vector<Case> cases = {
      {-1, -1, 3, 3, "x < width\\(\\)"}, {2, -1, 7, 2, "y < height\\(\\)"},
      {0, 0, 7, 2, "x < width\\(\\)"},   {0, 2, 3, 5, "y < height\\(\\)"},
      {0, 0, 7, 5, "x < width\\(\\)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "box " << c.xmin << ", " << c.ymin
                                    << " .. " << c.xmax << ", " << c.ymax);
    Image image(7, 5);
    EXPECT_DEATH(boxTriangle(image, c.xmin, c.ymin, c.xmax, c.ymax),
                 std::string("check failed: ") + c.check);
  }
}

// Nothing is clipped: a primitive that leaves the image ends the process
// through the image's bounds check before writing outside it. Each call
// leaves the image with a pixel that any correct primitive writes too.
TEST(StarterDeathTest, PrimitivesOutsideTheImageAbort) {
  const char* const xFails = "check failed: .*width\\(\\)";
  const char* const yFails = "check failed: .*height\\(\\)";
  Image image(7, 5);
  Rasterizer2D rasterizer(image);
  EXPECT_DEATH(rasterizer.line(0, 0, 7, 0), xFails);
  EXPECT_DEATH(rasterizer.line(-1, 0, 3, 0), xFails);
  EXPECT_DEATH(rasterizer.line(0, 3, 6, 5), yFails);
  // Pixels (7, 2) and (2, 5) lie inside these triangles, so every fill
  // writes them, whether it fills the triangle or a box around it.
  EXPECT_DEATH(rasterizer.triangle(0, 0, 9, 2, 0, 4), xFails);
  EXPECT_DEATH(rasterizer.triangle(0, 0, 4, 0, 2, 9), yFails);
  EXPECT_DEATH(rasterizer.circle(3, 2, 3), yFails);
}
