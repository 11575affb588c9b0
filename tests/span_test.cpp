// Rectangles write their rows as spans; these tests hold them to exactly
// what writing every pixel through put would do. (The starter triangle's
// box fill is held to the same in starter_test.)
#include <gtest/gtest.h>

#include <string>

#include "common/image.h"
#include "common/rasterizer2d.h"

namespace {

// Odd sizes expose swapped axes and tails shorter than a vector store.
constexpr unsigned W = 7, H = 5;
constexpr rgba8 INK = {0, 0, 0, 255};

struct Box {
  int xmin, ymin, xmax, ymax;
};

// The per-pixel reference: every pixel of the box through put, row by row.
void putEachPixel(Image& image, const Box& b) {
  for (int y = b.ymin; y <= b.ymax; ++y)
    for (int x = b.xmin; x <= b.xmax; ++x)
      image.put(unsigned(x), unsigned(y), INK);
}

void rectangle(Image& image, const Box& b) {
  Rasterizer2D(image).rectangle(b.xmax, b.ymax, b.xmin, b.ymin);
}

// Rows from the top down, '#' for drawn, '.' for white.
std::string picture(const Image& image) {
  std::string rows;
  for (unsigned y = image.height(); y-- > 0;) {
    for (unsigned x = 0; x < image.width(); ++x) {
      const rgba8& p = image.data()[x + y * image.width()];
      rows += p.r == 255 && p.g == 255 && p.b == 255 && p.a == 255 ? '.' : '#';
    }
    rows += '\n';
  }
  return rows;
}

const Box INSIDE[] = {
    {0, 0, 0, 0},          // 1 x 1 in a corner
    {6, 4, 6, 4},          // 1 x 1 in the opposite corner
    {3, 2, 3, 2},          // 1 x 1 inside
    {0, 2, W - 1, 2},      // one full row
    {0, 1, W - 1, 3},      // full width, several rows
    {4, 0, 4, H - 1},      // one full column
    {1, 1, 5, 3},          // inside, touching no edge
    {0, 0, W - 1, H - 1},  // the whole image
};

TEST(Span, RectangleWritesExactlyThePixelsOfPut) {
  for (const Box& box : INSIDE) {
    Image expected(W, H);
    putEachPixel(expected, box);
    Image actual(W, H);
    rectangle(actual, box);
    EXPECT_EQ(picture(actual), picture(expected))
        << "box " << box.xmin << ", " << box.ymin << " .. " << box.xmax << ", "
        << box.ymax;
  }
}

TEST(Span, StoresTheWholeColourAndLeavesOtherPixels) {
  Image image(W, H);
  image.put(0, 3, {9, 9, 9, 9});
  image.put(6, 3, {9, 9, 9, 9});
  image.fillSpan(1, 5, 3, {1, 2, 3, 4});
  for (unsigned x = 0; x < W; ++x) {
    const rgba8& p = image.data()[x + 3 * W];
    const rgba8 want = x == 0 || x == 6 ? rgba8{9, 9, 9, 9} : rgba8{1, 2, 3, 4};
    EXPECT_TRUE(p.r == want.r && p.g == want.g && p.b == want.b &&
                p.a == want.a)
        << "x = " << x;
  }
}

// The store takes a different path by length (one vector, a few, a loop of
// them, a string store past 2 KiB) and writes the ends with vectors that
// may overlap: every start within a 64-byte line and every length up to
// past 2 KiB.
TEST(Span, WritesExactlyTheSpanAtEveryStartAndLength) {
  constexpr unsigned WIDE = 560;
  Image image(WIDE, 1);
  for (unsigned x0 = 0; x0 < 16; ++x0) {
    for (unsigned x1 = x0; x1 < WIDE; ++x1) {
      image.clear();
      image.fillSpan(x0, x1, 0, INK);
      for (unsigned x = 0; x < WIDE; ++x) {
        const bool inked = image.data()[x].r == 0;
        if (inked != (x0 <= x && x <= x1)) {
          ADD_FAILURE() << "span " << x0 << " .. " << x1 << ", pixel " << x;
          return;
        }
      }
    }
  }
}

TEST(Span, EmptySpanWritesNothing) {
  Image image(W, H);
  image.fillSpan(4, 3, 2, INK);
  EXPECT_EQ(picture(image), picture(Image(W, H)));
}

TEST(Span, ClearWhitensEveryPixel) {
  Image image(W, H);
  rectangle(image, {0, 0, W - 1, H - 1});
  image.clear();
  EXPECT_EQ(picture(image), picture(Image(W, H)));
}

struct OutOfRange {
  Box box;
  const char* check;  // the check a put of each pixel fails first
};

// xmin is checked first, then each row, then xmax: the order in which the
// per-pixel loop meets them. Negative values wrap to huge unsigned ones.
const OutOfRange OUTSIDE[] = {
    {{W, 0, W, 0}, "x < width\\(\\)"},       // xmin past the right edge
    {{-1, 0, 3, 0}, "x < width\\(\\)"},      // xmin left of the image
    {{-1, -1, 3, 3}, "x < width\\(\\)"},     // xmin before ymin
    {{0, H, 3, H}, "y < height\\(\\)"},      // ymin above the image
    {{0, -1, 3, 2}, "y < height\\(\\)"},     // ymin below the image
    {{2, -1, W, 2}, "y < height\\(\\)"},     // ymin before xmax
    {{0, 0, W, 2}, "x < width\\(\\)"},       // xmax past the right edge
    {{0, 2, 3, H}, "y < height\\(\\)"},      // ymax, after rows in range
    {{0, 0, W - 1, H}, "y < height\\(\\)"},  // whole width, one row more
    {{0, 0, W, H}, "x < width\\(\\)"},       // xmax before ymax
};

using SpanDeathTest = ::testing::Test;

TEST(SpanDeathTest, FailsTheCheckThatPutFailsFirst) {
  for (const OutOfRange& c : OUTSIDE) {
    const std::string report =
        std::string("image\\.h:[0-9]+: check failed: ") + c.check;
    const Box& b = c.box;
    SCOPED_TRACE("box " + std::to_string(b.xmin) + ", " +
                 std::to_string(b.ymin) + " .. " + std::to_string(b.xmax) +
                 ", " + std::to_string(b.ymax));
    Image image(W, H);
    EXPECT_DEATH(putEachPixel(image, b), report) << "reference";
    EXPECT_DEATH(rectangle(image, b), report) << "rectangle";
  }
}

// A failed span check names the span and the image, with a negative
// coordinate shown as the int it wrapped from.
TEST(SpanDeathTest, ReportNamesTheSpanAndTheImage) {
  Image image(W, H);
  EXPECT_DEATH(
      image.fillSpan(2, W, 1, INK),
      "^common/image\\.h:[0-9]+: check failed: x < width\\(\\) \\(x0 2, "
      "x1 7, y 1, image 7 x 5\\)");
  EXPECT_DEATH(image.fillSpan(0, 3, unsigned(-1), INK),
               "check failed: y < height\\(\\) \\(x0 0, x1 3, y "
               "4294967295 \\(-1\\), image 7 x 5\\)");
}

// An empty span writes nothing, but its coordinates are checked all the
// same, in the same order.
TEST(SpanDeathTest, AnEmptySpanIsCheckedToo) {
  Image image(W, H);
  EXPECT_DEATH(image.fillSpan(W, 2, 1, INK),
               "check failed: x < width\\(\\) \\(x0 7, x1 2, y 1,");
  EXPECT_DEATH(image.fillSpan(4, 3, H, INK),
               "check failed: y < height\\(\\) \\(x0 4, x1 3, y 5,");
}

}  // namespace
