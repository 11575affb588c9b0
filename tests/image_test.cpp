/*
 * Checks the Image pixel buffer: memory layout, initial contents, indexing, copying, moving,
 * resizing, and the refusal of oversized dimensions and out-of-range coordinates. Content checks
 * flatten an image with allPixels and compare the whole list, so a stray write to another element
 * fails as surely as a missing one. Each test builds its own images, and drawnImage makes an equal
 * one on every call, serving both as starting point and as reference.
 */
#include "common/image.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ascii_image.h"

using ascii::channels;
using ascii::Channels;
using ascii::pixel;

namespace {

const Channels kWhite{255, 255, 255, 255};

// Every pixel of the image, in memory order.
std::vector<Channels> allPixels(const Image& image) {
  std::vector<Channels> result;
  // The cast applies before the multiplication, so the product is formed in size_t. With a zero
  // width or height the loop never runs and no element is read.
  for (std::size_t i = 0; i < std::size_t(image.width()) * image.height(); ++i)
    result.push_back(channels(image.data()[i]));
  return result;
}

// A 3 x 2 image with a few distinct pixels.
Image drawnImage() {
  Image image(3, 2);
  image.put(0, 0, {1, 2, 3, 4});
  // In a width of 3 this is element 2 + 1 * 3 = 5, the last one, so the two drawn pixels sit at
  // both ends with four white ones between.
  image.put(2, 1, {5, 6, 7, 8});
  return image;
}

}  // namespace

TEST(Rgba8, IsFourBytesInRgbaOrder) {
  static_assert(sizeof(rgba8) == 4);
  static_assert(offsetof(rgba8, r) == 0 && offsetof(rgba8, g) == 1 &&
                offsetof(rgba8, b) == 2 && offsetof(rgba8, a) == 3);

  Image image(2, 1);
  // Pixel 0 keeps its initial white, so bytes 0 to 3 are 255 and this pixel must fill bytes 4 to
  // 7.
  image.put(1, 0, {10, 20, 30, 40});
  unsigned char bytes[8];
  std::memcpy(bytes, image.data(), sizeof bytes);
  const unsigned char expected[8] = {255, 255, 255, 255, 10, 20, 30, 40};
  EXPECT_EQ(0, std::memcmp(bytes, expected, sizeof bytes));
}

TEST(Image, DefaultIsEmpty) {
  Image image;
  EXPECT_EQ(image.width(), 0u);
  EXPECT_EQ(image.height(), 0u);
  image.clear();
  EXPECT_TRUE(allPixels(image).empty());
}

TEST(Image, NewImageIsOpaqueWhite) {
  const Image image(3, 2);
  EXPECT_EQ(image.width(), 3u);
  EXPECT_EQ(image.height(), 2u);
  EXPECT_EQ(allPixels(image), std::vector<Channels>(6, kWhite));
}

// An odd 7 x 5 image: swapping x and y, or indexing by height, lands on a
// different element.
TEST(Image, PutWritesElementXPlusYTimesWidth) {
  struct Case {
    unsigned x, y;
    std::size_t element;
  };
  // For (3, 2) the element is 3 + 2 * 7 = 17; swapped coordinates would give 2 + 3 * 7 = 23, and
  // indexing by height 3 + 2 * 5 = 13.
  for (const Case& c : {Case{0, 0, 0}, Case{6, 0, 6}, Case{0, 1, 7},
                        Case{3, 2, 17}, Case{1, 4, 29}, Case{6, 4, 34}}) {
    SCOPED_TRACE(testing::Message() << "put(" << c.x << ", " << c.y << ")");
    Image image(7, 5);
    image.put(c.x, c.y, {1, 2, 3, 4});
    std::vector<Channels> expected(35, kWhite);
    expected[c.element] = {1, 2, 3, 4};
    EXPECT_EQ(allPixels(image), expected);
  }
}

TEST(Image, PutStoresAlphaWithoutBlending) {
  Image image(3, 2);
  image.put(2, 1, {1, 2, 3, 4});
  // With alpha 0, blending would leave the earlier colour visible; a plain store replaces all four
  // channels.
  image.put(2, 1, {9, 8, 7, 0});
  EXPECT_EQ(channels(pixel(image, 2, 1)), (Channels{9, 8, 7, 0}));
  EXPECT_EQ(channels(image.data()[5]), (Channels{9, 8, 7, 0}));
}

TEST(Image, ClearMakesEveryPixelOpaqueWhite) {
  Image image = drawnImage();
  image.clear();
  EXPECT_EQ(allPixels(image), std::vector<Channels>(6, kWhite));
}

TEST(Image, CopiesAreIndependent) {
  const Image original = drawnImage();
  Image copy = original;
  // This pixel is white in the original, so a buffer shared between the two would show up in the
  // next comparison.
  copy.put(1, 1, {0, 0, 0, 0});
  EXPECT_EQ(allPixels(original), allPixels(drawnImage()));
  EXPECT_EQ(channels(pixel(copy, 1, 1)), (Channels{0, 0, 0, 0}));

  Image assigned(1, 1);
  assigned = original;
  EXPECT_EQ(assigned.width(), 3u);
  EXPECT_EQ(assigned.height(), 2u);
  EXPECT_EQ(allPixels(assigned), allPixels(original));
}

TEST(Image, MoveTakesThePixelsAndLeavesTheSourceEmpty) {
  Image source = drawnImage();
  const Image moved(std::move(source));
  EXPECT_EQ(allPixels(moved), allPixels(drawnImage()));
  // The moved-from state is what is under test here.
  // NOLINTNEXTLINE(bugprone-use-after-move,clang-analyzer-cplusplus.Move)
  EXPECT_EQ(source.width(), 0u);
  EXPECT_EQ(source.height(), 0u);

  // The target already holds a pixel and a size, which the move must replace. Refilling source
  // first also shows that a moved-from image can be assigned to again.
  Image target(1, 1);
  source = drawnImage();
  target = std::move(source);
  EXPECT_EQ(target.width(), 3u);
  EXPECT_EQ(allPixels(target), allPixels(drawnImage()));
  // NOLINTNEXTLINE(bugprone-use-after-move,clang-analyzer-cplusplus.Move)
  EXPECT_EQ(source.width(), 0u);
  EXPECT_EQ(source.height(), 0u);
}

TEST(Image, ResizeClearsToTheNewSize) {
  Image image = drawnImage();
  image.resize(4, 4);
  EXPECT_EQ(image.width(), 4u);
  EXPECT_EQ(image.height(), 4u);
  EXPECT_EQ(allPixels(image), std::vector<Channels>(16, kWhite));

  // One zero dimension leaves no pixels, yet the other dimension is still reported as given.
  image.resize(0, 5);
  EXPECT_EQ(image.width(), 0u);
  EXPECT_EQ(image.height(), 5u);
  EXPECT_TRUE(allPixels(image).empty());
}

// The pixel count and the index are 32-bit; anything larger must be refused
// rather than wrap to a small buffer.
TEST(Image, RefusesMoreThan32BitPixels) {
  struct Size {
    unsigned width, height;
  };
  // In 32 bits 65536 * 65536 wraps to 0, and 4294967295 squared wraps to 1, so a wrapped count
  // would look like a tiny valid image.
  for (const Size& s : {Size{65536, 65536}, Size{4294967295u, 2},
                        Size{2, 4294967295u}, Size{4294967295u, 4294967295u}}) {
    const std::string size =
        std::to_string(s.width) + " x " + std::to_string(s.height);
    SCOPED_TRACE(size);
    try {
      Image image(s.width, s.height);
      ADD_FAILURE() << "no exception";
    } catch (const std::length_error& e) {
      EXPECT_NE(std::string(e.what()).find(size), std::string::npos)
          << e.what();
    }

    // A refused resize must leave both the size and the pixels as they were.
    Image image = drawnImage();
    EXPECT_THROW(image.resize(s.width, s.height), std::length_error);
    EXPECT_EQ(image.width(), 3u);
    EXPECT_EQ(image.height(), 2u);
    EXPECT_EQ(allPixels(image), allPixels(drawnImage()));
  }
}

// The bounds checks are active in every build type: a bad coordinate ends
// the process with the failed expression, the pixel and the image size on
// stderr, the file named from the root of the tree.
TEST(ImageDeathTest, PutOutsideTheImageAborts) {
  struct Case {
    unsigned width, height, x, y;
    const char* report;
  };
  // These are regular expressions, so the parentheses are escaped to match literally.
  const char* const xFails = "x < width\\(\\)";
  const char* const yFails = "y < height\\(\\)";
  const std::vector<Case> cases = {
      {3, 2, 3, 0, "x < width\\(\\) \\(x 3, y 0, image 3 x 2\\)"},
      {3, 2, 0, 2, "y < height\\(\\) \\(x 0, y 2, image 3 x 2\\)"},
      {200, 150, 12, 150,
       "y < height\\(\\) \\(x 12, y 150, image 200 x 150\\)"},
      // A negative int wrapped to unsigned shows as what it was.
      {3, 2, 4294967295u, 0,
       "x < width\\(\\) \\(x 4294967295 \\(-1\\), y 0, image 3 x 2\\)"},
      {3, 2, 0, 4294967294u,
       "y < height\\(\\) \\(x 0, y 4294967294 \\(-2\\), image 3 x 2\\)"},
      // Both out of range: x is checked first.
      {3, 2, 3, 2, xFails},
      {0, 0, 0, 0, "x < width\\(\\) \\(x 0, y 0, image 0 x 0\\)"},
      {0, 5, 0, 0, xFails},
      {5, 0, 0, 0, yFails},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "put(" << c.x << ", " << c.y << ") on "
                                    << c.width << " x " << c.height);
    Image image(c.width, c.height);
    // The statement runs in a child process, so the abort does not stop the loop. The leading
    // anchor rejects any path prefix before common/.
    EXPECT_DEATH(
        image.put(c.x, c.y, {1, 2, 3, 4}),
        std::string("^common/image\\.h:[0-9]+: check failed: ") + c.report);
  }
}

TEST(ImageDeathTest, MovedFromImageRefusesEveryPixel) {
  Image source(3, 2);
  // The move leaves source at 0 x 0, so even (0, 0) fails the x check.
  const Image target(std::move(source));
  // NOLINTNEXTLINE(bugprone-use-after-move,clang-analyzer-cplusplus.Move)
  EXPECT_DEATH(source.put(0, 0, {1, 2, 3, 4}), "check failed: x < width\\(\\)");
}
