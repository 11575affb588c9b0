#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ascii_image.h"
#include "common/rasterizer2d.h"

using ascii::channels;
using ascii::Channels;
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
TEST(Rasterizer2D, LineWritesExactlyTheMidpointPixels) {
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

TEST(Rasterizer2D, RectangleFillsBothCornersInclusive) {
  const std::vector<std::string> box = {
      ".......",  //
      ".####..",  //
      ".####..",  //
      ".####..",  //
      ".......",
  };
  struct Case {
    int x0, y0, x1, y1;
    std::vector<std::string> rows;
  };
  const std::vector<Case> cases = {
      {1, 1, 4, 3, box},
      {4, 3, 1, 1, box},
      {4, 1, 1, 3, box},
      {1, 3, 4, 1, box},
      {2, 2, 2, 2, {".......", ".......", "..#....", ".......", "......."}},
      {0, 0, 6, 0, {".......", ".......", ".......", ".......", "#######"}},
      {6, 0, 6, 4, {"......#", "......#", "......#", "......#", "......#"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rectangle(" << c.x0 << ", " << c.y0
                                    << ", " << c.x1 << ", " << c.y1 << ")");
    Image image(7, 5);
    Rasterizer2D(image).rectangle(c.x0, c.y0, c.x1, c.y1);
    EXPECT_TRUE(ascii::matchesRows(image, c.rows));
  }
}

TEST(Rasterizer2D, TriangleFillsTheBoundingBoxOfItsVertices) {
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
// (x, y) lands at (mx + x, my + y).
TEST(Rasterizer2D, CircleWritesOneOctantAroundTheCentre) {
  struct Case {
    int mx, my, r;
    Points octant;
  };
  const std::vector<Case> cases = {
      {3, 4, 0, {{0, 0}}},
      {0, 0, 1, {{0, 1}, {1, 0}}},
      {5, 5, 1, {{0, 1}, {1, 0}}},
      {0, 0, 5, {{0, 5}, {1, 5}, {2, 5}, {3, 4}, {4, 3}}},
      {9, 2, 5, {{0, 5}, {1, 5}, {2, 5}, {3, 4}, {4, 3}}},
      {6, 4, 7, {{0, 7}, {1, 7}, {2, 7}, {3, 6}, {4, 6}, {5, 5}}},
      {2,
       3,
       10,
       {{0, 10}, {1, 10}, {2, 10}, {3, 10}, {4, 9}, {5, 9}, {6, 8}, {7, 7}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "circle(" << c.mx << ", " << c.my << ", " << c.r << ")");
    Points pixels;
    for (const auto& [x, y] : c.octant) pixels.emplace_back(c.mx + x, c.my + y);
    Image image(15, 14);
    Rasterizer2D(image).circle(c.mx, c.my, c.r);
    EXPECT_TRUE(ascii::sameImage(image, ascii::fromPoints(15, 14, pixels)));
  }
}

TEST(Rasterizer2D, ColorTruncatesEachChannelWithOpaqueAlpha) {
  Image image(2, 1);
  Rasterizer2D rasterizer(image);
  rasterizer.line(0, 0, 0, 0);
  EXPECT_EQ(channels(ascii::pixel(image, 0, 0)), (Channels{0, 0, 0, 255}))
      << "a new rasterizer draws in opaque black";

  struct Case {
    float r, g, b;
    Channels stored;
  };
  const std::vector<Case> cases = {
      {1.0f, 0.5f, 0.999f, {255, 127, 254, 255}},
      {0.0f, 0.0f, 0.0f, {0, 0, 0, 255}},
      {0.2f, 0.004f, 0.996f, {51, 1, 253, 255}},
      // Out of range is pinned to [0, 1].
      {-0.5f, 1.5f, 100.0f, {0, 255, 255, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "color(" << c.r << ", " << c.g << ", " << c.b << ")");
    rasterizer.color(c.r, c.g, c.b);
    rasterizer.line(1, 0, 1, 0);
    EXPECT_EQ(channels(ascii::pixel(image, 1, 0)), c.stored);
  }
}

TEST(Rasterizer2D, ClearMakesTheImageWhite) {
  Image image(3, 2);
  Rasterizer2D rasterizer(image);
  rasterizer.rectangle(0, 0, 2, 1);
  rasterizer.clear();
  EXPECT_TRUE(ascii::matchesRows(image, {"...", "..."}));
}

// Nothing is clipped: a primitive that leaves the image ends the process
// through the image's bounds check before writing outside it.
TEST(Rasterizer2DDeathTest, PrimitivesOutsideTheImageAbort) {
  const char* const xFails = "check failed: .*width\\(\\)";
  const char* const yFails = "check failed: .*height\\(\\)";
  Image image(7, 5);
  Rasterizer2D rasterizer(image);
  EXPECT_DEATH(rasterizer.line(0, 0, 7, 0), xFails);
  EXPECT_DEATH(rasterizer.line(-1, 0, 3, 0), xFails);
  EXPECT_DEATH(rasterizer.line(0, 3, 6, 5), yFails);
  EXPECT_DEATH(rasterizer.rectangle(0, 0, 7, 4), xFails);
  EXPECT_DEATH(rasterizer.rectangle(-1, 0, 2, 2), xFails);
  EXPECT_DEATH(rasterizer.rectangle(0, 0, 6, 5), yFails);
  EXPECT_DEATH(rasterizer.rectangle(0, -1, 6, 4), yFails);
  EXPECT_DEATH(rasterizer.triangle(0, 0, 7, 0, 0, 4), xFails);
  EXPECT_DEATH(rasterizer.triangle(0, 0, 6, 0, 0, 5), yFails);
  EXPECT_DEATH(rasterizer.circle(3, 2, 3), yFails);
}

TEST(Orient2d, IsTwiceTheSignedArea) {
  struct Case {
    float ax, ay, bx, by, cx, cy, expected;
  };
  const std::vector<Case> cases = {
      {0, 0, 1, 0, 0, 1, 1},      // counter-clockwise
      {0, 0, 0, 1, 1, 0, -1},     // clockwise
      {0, 0, 1, 1, 2, 2, 0},      // collinear
      {1, 1, 4, 2, 2, 5, 11},     //
      {1, 1, 2, 5, 4, 2, -11},    // same triangle, other order
      {-2, -1, 3, -1, 0, 3, 20},  // negative coordinates
  };
  for (const Case& c : cases) {
    EXPECT_EQ(orient2d(c.ax, c.ay, c.bx, c.by, c.cx, c.cy), c.expected)
        << "a = (" << c.ax << ", " << c.ay << "), b = (" << c.bx << ", " << c.by
        << "), c = (" << c.cx << ", " << c.cy << ")";
  }
}
