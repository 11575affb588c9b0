#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ascii_image.h"
#include "common/rasterizer2d.h"

using ascii::channels;
using ascii::Channels;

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
  // The first four cases name one box by each ordering of its opposite corners. Row strings run
  // from the top down, so y = 0 is the last string: rectangle(0, 0, 6, 0) fills only that one.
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
    // A new image for each case, so pixels left by an earlier rectangle cannot hide a missing
    // write.
    Image image(7, 5);
    Rasterizer2D(image).rectangle(c.x0, c.y0, c.x1, c.y1);
    EXPECT_TRUE(ascii::matchesRows(image, c.rows));
  }
}

TEST(Rasterizer2D, ColorTruncatesEachChannelWithOpaqueAlpha) {
  Image image(2, 1);
  Rasterizer2D rasterizer(image);
  rasterizer.rectangle(0, 0, 0, 0);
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
    rasterizer.rectangle(1, 0, 1, 0);
    EXPECT_EQ(channels(ascii::pixel(image, 1, 0)), c.stored);
  }
}

TEST(Rasterizer2D, ClearMakesTheImageWhite) {
  Image image(3, 2);
  Rasterizer2D rasterizer(image);
  // Covers all 3 x 2 pixels in black, so one that clear() skipped would show.
  rasterizer.rectangle(0, 0, 2, 1);
  rasterizer.clear();
  EXPECT_TRUE(ascii::matchesRows(image, {"...", "..."}));
}

// Nothing is clipped: a rectangle that leaves the image ends the process
// through the image's bounds check before writing outside it. (The
// exercise's primitives do the same, StarterDeathTest.)
TEST(Rasterizer2DDeathTest, RectanglesOutsideTheImageAbort) {
  const char* const xFails = "check failed: .*width\\(\\)";
  const char* const yFails = "check failed: .*height\\(\\)";
  Image image(7, 5);
  Rasterizer2D rasterizer(image);
  EXPECT_DEATH(rasterizer.rectangle(0, 0, 7, 4), xFails);
  EXPECT_DEATH(rasterizer.rectangle(-1, 0, 2, 2), xFails);
  EXPECT_DEATH(rasterizer.rectangle(0, 0, 6, 5), yFails);
  EXPECT_DEATH(rasterizer.rectangle(0, -1, 6, 4), yFails);
}

TEST(Orient2d, IsTwiceTheSignedArea) {
  struct Case {
    float ax, ay, bx, by, cx, cy, expected;
  };
  // With a = (1, 1), b = (4, 2), c = (2, 5) the value is 3 * 4 - 1 * 1 = 11; swapping b and c
  // flips the sign. Small whole numbers are exact in float, so EXPECT_EQ needs no tolerance.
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
