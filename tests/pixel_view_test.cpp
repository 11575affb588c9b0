// The view maps window positions to image pixels at every screen scale,
// zoom and pan; zooming keeps the pixel under the cursor and panning the
// spot that was grabbed.
#include "common/window/pixel_view.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <optional>
#include <ostream>
#include <vector>

namespace {

using Pixel = PixelView::Pixel;

const double RATIOS[] = {0.5, 0.75, 1, 1.25, 1.5, 2};

}  // namespace

// For gtest's messages, found next to the type.
void PrintTo(const PixelView::Pixel& p, std::ostream* out) {
  *out << "(" << p.x << ", " << p.y << ")";
}

namespace {

// The 800 x 600 window with its 200 x 150 image at a ratio.
PixelView windowAt(double ratio, int zoom = 4, int panX = 0, int panY = 0) {
  PixelView view;
  view.setArea(ratio, int(std::lround(800 * ratio)),
               int(std::lround(600 * ratio)));
  view.setImageSize(200, 150);
  view.set(zoom, panX, panY);
  return view;
}

struct MapCase {
  double ratio;
  int zoom, panX, panY;  // pan in device pixels
  double x, y;           // window position, from the top-left
  std::optional<Pixel> expected;
};

const MapCase MAP_CASES[] = {
    // The 4x view: the image fills the window, row 0 at the bottom.
    {1, 4, 0, 0, 0, 0, Pixel{0, 149}},
    {1, 4, 0, 0, 799, 599, Pixel{199, 0}},
    {1, 4, 0, 0, 425.5, 297.9, Pixel{106, 75}},
    {1, 4, 0, 0, 3.99, 596, Pixel{0, 0}},
    {1, 4, 0, 0, 4, 595.99, Pixel{1, 1}},
    {1, 4, 0, 0, -0.01, 10, std::nullopt},  // left of the drawing area
    {1, 4, 0, 0, 800, 10, std::nullopt},    // right of it
    {1, 4, 0, 0, 10, 600, std::nullopt},    // below it
    // Fractional scales: blocks of 5 and 6 device pixels.
    {1.25, 4, 0, 0, 10, 10, Pixel{2, 147}},
    {1.25, 4, 0, 0, 799.9, 599.9, Pixel{199, 0}},
    {1.25, 4, 0, 0, 3.99, 0, Pixel{0, 149}},
    {1.25, 4, 0, 0, 4, 0, Pixel{1, 149}},
    {1.5, 4, 0, 0, 3.99, 599, Pixel{0, 0}},
    {1.5, 4, 0, 0, 4, 599, Pixel{1, 0}},
    // Qt divides device positions by the ratio: 4 / 1.5 * 1.5 is device 4.
    {1.5, 4, 0, 0, 4 / 1.5, 599, Pixel{0, 0}},
    {1.5, 4, 0, 0, 6 / 1.5, 599, Pixel{1, 0}},
    {2, 4, 0, 0, 3.9, 0.4, Pixel{0, 149}},
    {2, 4, 0, 0, 4, 0.5, Pixel{1, 149}},
    // Scales below 1: blocks of 2 and 3 device pixels.
    {0.5, 4, 0, 0, 3.99, 3, Pixel{0, 149}},
    {0.5, 4, 0, 0, 4, 0, Pixel{1, 149}},
    {0.75, 4, 0, 0, 3.99, 0, Pixel{0, 149}},
    {0.75, 4, 0, 0, 4, 0, Pixel{1, 149}},
    {0.75, 4, 0, 0, 799.9, 599.9, Pixel{199, 0}},
    // Zoomed and panned.
    {1, 16, -1000, -500, 0, 599, Pixel{62, 31}},
    {1.5, 8, -30, 7, 0, 595, Pixel{2, 0}},
    {1.5, 8, -30, 7, 0, 599.9, std::nullopt},  // the strip below the image
    {2, 64, -199 * 128, 0, 10, 599, Pixel{199, 0}},
    {2, 64, -199 * 128, 0, 64, 599, std::nullopt},  // right of the image
    // Zoomed out: the image is a quarter of the window in the lower-left.
    {1.25, 1, 0, 0, 100, 599.9, Pixel{100, 0}},
    {1.25, 1, 0, 0, 160, 0, std::nullopt},  // above the image
    {1, 2, 0, 0, 399.9, 300, Pixel{199, 149}},
    {1, 2, 0, 0, 400, 300, std::nullopt},
};

TEST(PixelView, MapsWindowPositionsToImagePixels) {
  for (const MapCase& c : MAP_CASES) {
    const PixelView view = windowAt(c.ratio, c.zoom, c.panX, c.panY);
    ASSERT_EQ(view.zoom(), c.zoom);
    ASSERT_EQ(view.panX(), c.panX);
    ASSERT_EQ(view.panY(), c.panY);
    EXPECT_EQ(view.pixelAt(c.x, c.y), c.expected)
        << "ratio " << c.ratio << ", zoom " << c.zoom << ", pan (" << c.panX
        << ", " << c.panY << "), window position (" << c.x << ", " << c.y
        << ")";
  }
}

// Blocks are whole device pixels wide, and every device pixel names the
// block between the starts the grid is drawn at.
TEST(PixelView, BlocksAreEvenAndMeetTheGrid) {
  for (const double ratio : RATIOS) {
    const PixelView view = windowAt(ratio, 8, -37, 11);
    const int block = int(view.blockSize());
    ASSERT_EQ(view.blockSize(), block) << "ratio " << ratio;
    for (long i = 0; i < 200; ++i) {
      ASSERT_EQ(view.columnStart(i + 1) - view.columnStart(i), block);
    }
    EXPECT_EQ(view.columnStart(0), -37);
    EXPECT_EQ(view.rowStart(0), 11);
    EXPECT_EQ(view.rowStart(150), 11 + 150 * block);
    for (long k = 0; k < std::lround(800 * ratio); ++k) {
      const auto pixel = view.pixelAt((double(k) + 0.5) / ratio, 10);
      ASSERT_TRUE(pixel);
      EXPECT_LE(view.columnStart(pixel->x), k) << "ratio " << ratio;
      EXPECT_GT(view.columnStart(pixel->x + 1), k) << "ratio " << ratio;
    }
  }
}

TEST(PixelView, ANotchDoublesTheZoomAboutTheCursor) {
  PixelView view = windowAt(1);
  // Device pixel (425, 302) from the bottom: the image position under its
  // centre, (425.375 / 4, 302.375 / 4) from where the image is drawn,
  // stays there at zoom 8 with the nearest whole pan.
  EXPECT_TRUE(view.zoomAbout(1, 425, 297));
  EXPECT_EQ(view.zoom(), 8);
  EXPECT_EQ(view.panX(), -425);
  EXPECT_EQ(view.panY(), -302);

  for (const int zoom : {16, 32, 64}) {
    EXPECT_TRUE(view.zoomAbout(1, 425, 297));
    EXPECT_EQ(view.zoom(), zoom);
  }
  const int panX = view.panX(), panY = view.panY();
  EXPECT_FALSE(view.zoomAbout(1, 425, 297));
  EXPECT_EQ(view.zoom(), 64);
  EXPECT_EQ(view.panX(), panX);
  EXPECT_EQ(view.panY(), panY);

  EXPECT_TRUE(view.zoomAbout(-3, 425, 297));
  EXPECT_EQ(view.zoom(), 8);
  EXPECT_TRUE(view.zoomAbout(-100, 425, 297));
  EXPECT_EQ(view.zoom(), 1);
  EXPECT_FALSE(view.zoomAbout(-1, 425, 297));
  EXPECT_EQ(view.pixelAt(425, 297), (Pixel{106, 75}));

  view.reset();
  EXPECT_EQ(view.zoom(), 4);
  EXPECT_EQ(view.panX(), 0);
  EXPECT_EQ(view.panY(), 0);
}

// In and out through every zoom, at every scale, from positions that fall
// on the first and last device pixels of blocks: the pixel under the cursor
// never changes.
TEST(PixelView, ZoomingKeepsThePixelUnderTheCursorAtEveryScale) {
  const double positions[][2] = {{0, 0},      {3.5, 596.5}, {4, 595},
                                 {425, 297},  {799, 599},   {401.3, 0.7},
                                 {123.9, 321}};
  for (const double ratio : RATIOS) {
    for (const auto& p : positions) {
      PixelView view = windowAt(ratio);
      auto under = view.pixelAt(p[0], p[1]);
      ASSERT_TRUE(under);
      for (const int notch : {1, 1, 1, 1, -1, -1, -1, -1, -1, -1, 1, 1}) {
        const int zoom = view.zoom();
        view.zoomAbout(notch, p[0], p[1]);
        EXPECT_EQ(view.zoom(),
                  notch > 0 ? std::min(zoom * 2, 64) : std::max(zoom / 2, 1));
        // Below ratio 1 a block at zoom 1 is smaller than a device pixel,
        // which shows one of the pixels it covers: from there on, the
        // pixel shown next is the one kept.
        if (view.blockSize() < 1) {
          under.reset();
          continue;
        }
        if (!under) under = view.pixelAt(p[0], p[1]);
        EXPECT_EQ(view.pixelAt(p[0], p[1]), under)
            << "ratio " << ratio << ", position (" << p[0] << ", " << p[1]
            << "), zoom " << view.zoom();
      }
    }
  }
}

TEST(PixelView, DraggingKeepsTheGrabbedSpotUnderTheMouse) {
  for (const double ratio : RATIOS) {
    PixelView view = windowAt(ratio, 16, -800, -300);
    const auto grabbed = view.pixelAt(300, 200);
    ASSERT_TRUE(grabbed);
    view.beginDrag(300, 200);
    for (const auto& to : {std::pair{310.0, 190.0}, std::pair{250.0, 260.0},
                           std::pair{299.0, 201.0}}) {
      view.dragTo(to.first, to.second);
      EXPECT_EQ(view.pixelAt(to.first, to.second), grabbed)
          << "ratio " << ratio << ", dragged to (" << to.first << ", "
          << to.second << ")";
    }
    view.dragTo(300, 200);
    EXPECT_EQ(view.panX(), -800);
    EXPECT_EQ(view.panY(), -300);

    // Zoomed while dragging: the drag goes on from the pixel now there.
    view.dragTo(310, 190);
    view.zoomAbout(1, 310, 190);
    view.dragTo(330, 170);
    EXPECT_EQ(view.pixelAt(330, 170), grabbed) << "ratio " << ratio;
  }
}

// An empty image (a window under 4 pixels) names no pixel, and zooming and
// dragging it is harmless.
TEST(PixelView, AnEmptyImageNamesNothing) {
  PixelView view;
  view.setArea(1.5, 4, 4);
  view.setImageSize(0, 0);
  EXPECT_FALSE(view.pixelAt(1, 1));
  EXPECT_TRUE(view.zoomAbout(1, 1, 1));
  view.beginDrag(1, 1);
  view.dragTo(2, 2);
  EXPECT_EQ(view.panX(), 0);
  EXPECT_FALSE(view.pixelAt(1, 1));
}

// However far it is dragged or the window shrunk, one whole image
// pixel stays in the drawing area.
TEST(PixelView, TheImageStaysInReach) {
  for (const double ratio : RATIOS) {
    PixelView view = windowAt(ratio);
    const double block = view.blockSize();
    view.beginDrag(10, 10);
    view.dragTo(1e12, -1e12);  // right and up
    EXPECT_EQ(view.panX(), int(std::floor(800 * ratio - block)));
    EXPECT_EQ(view.pixelAt(799.9, 0), (Pixel{0, 0}));
    view.dragTo(-1e12, 1e12);  // left and down
    EXPECT_EQ(view.panX(), int(std::ceil(-199 * block)));
    EXPECT_EQ(view.pixelAt(0, 599.9), (Pixel{199, 149}));

    view.dragTo(1e12, 10);
    view.setArea(ratio, int(std::lround(100 * ratio)),
                 int(std::lround(600 * ratio)));
    const auto rightEdge = view.pixelAt(99.9, 300);
    ASSERT_TRUE(rightEdge) << "ratio " << ratio;
    EXPECT_EQ(rightEdge->x, 0u) << "ratio " << ratio;
  }
}

TEST(WheelNotches, PartsOfANotchAddUpAndTurningBackStartsAfresh) {
  struct Case {
    std::vector<int> deltas, notches;
  };
  const Case cases[] = {
      {{120}, {1}},
      {{-120}, {-1}},
      {{240, -360}, {2, -3}},
      {{40, 40, 40}, {0, 0, 1}},
      {{15, 15, 15, 15, 15, 15, 15, 15, 15}, {0, 0, 0, 0, 0, 0, 0, 1, 0}},
      {{100, 30, 100}, {0, 1, 0}},
      {{60, -60, -60}, {0, 0, -1}},
      {{-100, 100, 20}, {0, 0, 1}},
      {{0, 0}, {0, 0}},
      {{INT_MAX, INT_MAX}, {INT_MAX / 120, INT_MAX / 120}},
      {{INT_MIN, INT_MIN}, {INT_MIN / 120, INT_MIN / 120}},
  };
  for (const Case& c : cases) {
    WheelNotches wheel;
    std::vector<int> notches;
    for (const int delta : c.deltas) notches.push_back(wheel.add(delta));
    EXPECT_EQ(notches, c.notches) << "first delta " << c.deltas[0];
  }
}

}  // namespace
