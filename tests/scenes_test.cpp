// The demo scenes drawn into plain images, no window: every row of the
// scene table at many sizes, and the exact pictures the design fixes.
#include "dotloom/scenes.h"

#include <gtest/gtest.h>

#include <QTime>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/rasterizer2d.h"
#include "common/util.h"
#include "tests/ascii_image.h"

// Found by EXPECT_EQ through the argument type.
static bool operator==(const rgba8& a, const rgba8& b) {
  return ascii::channels(a) == ascii::channels(b);
}

// Test names and messages show a table row by its label.
static void PrintTo(const Scene& scene, std::ostream* out) {
  *out << '"' << scene.label << '"';
}

namespace {

using ascii::black;
using ascii::pixel;
using ascii::white;
using Pixels = std::set<std::pair<int, int>>;

// No scene draws with an alpha other than 255, so this marks leftovers.
const rgba8 leftover = {1, 2, 3, 4};

// A picture that every scene must wipe out.
Image leftovers(unsigned width, unsigned height) {
  Image image(width, height);
  for (unsigned y = 0; y < height; ++y) {
    for (unsigned x = 0; x < width; ++x) image.put(x, y, leftover);
  }
  return image;
}

int countPixels(const Image& image,
                const std::function<bool(const rgba8&)>& wanted) {
  int count = 0;
  for (unsigned i = 0; i < image.width() * image.height(); ++i) {
    count += wanted(image.data()[i]);
  }
  return count;
}

Pixels pixelsWhere(const Image& image,
                   const std::function<bool(const rgba8&)>& wanted) {
  Pixels found;
  for (unsigned y = 0; y < image.height(); ++y) {
    for (unsigned x = 0; x < image.width(); ++x) {
      if (wanted(pixel(image, x, y))) found.insert({int(x), int(y)});
    }
  }
  return found;
}

Pixels pixelsOf(const Image& image, const rgba8& color) {
  return pixelsWhere(image, [&](const rgba8& c) { return c == color; });
}

// The drawn pixels in black, the rest white: the shape without its colours.
Image shape(const Image& image) {
  Image out(image.width(), image.height());
  for (const auto& [x, y] :
       pixelsWhere(image, [](const rgba8& c) { return !(c == white); })) {
    out.put(unsigned(x), unsigned(y), black);
  }
  return out;
}

// What `draw` writes in black on a white image of the given size.
Image drawnBy(unsigned width, unsigned height,
              const std::function<void(Rasterizer2D&)>& draw) {
  Image reference(width, height);
  Rasterizer2D rast(reference);
  rast.color(0, 0, 0);
  draw(rast);
  return reference;
}

Image drawn(const Scene& scene, unsigned width, unsigned height) {
  Image image = leftovers(width, height);
  scene.draw(image);
  return image;
}

Image drawn(void (*draw)(Image&), unsigned width, unsigned height) {
  return drawn(Scene{"", draw}, width, height);
}

std::string testName(const testing::TestParamInfo<Scene>& info) {
  std::string name;
  for (const char* c = info.param.label; *c; ++c) {
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  }
  return name;
}

}  // namespace

TEST(SceneTable, LabelsAreDistinctAndFound) {
  std::set<std::string> labels;
  for (const Scene& scene : SCENES) {
    EXPECT_NE(std::string(scene.label), "");
    EXPECT_TRUE(labels.insert(scene.label).second) << scene.label;
    EXPECT_EQ(findScene(scene.label), &scene);
  }
  EXPECT_EQ(findScene("Save"), nullptr);
  EXPECT_EQ(findScene(""), nullptr);
  EXPECT_EQ(findScene(std::string(SCENES[0].label) + " "), nullptr);
}

class EveryScene : public testing::TestWithParam<Scene> {
 protected:
  void SetUp() override {
    seedRandom(1);
    fixClockTime(10, 10, 30);
  }
  void TearDown() override { releaseClockTime(); }
};

// Every scene clears and draws within the image at any size; a stray pixel
// would end the test at the image's bounds check.
TEST_P(EveryScene, WipesAndDrawsInsideEverySize) {
  const std::pair<unsigned, unsigned> sizes[] = {
      {1, 1}, {1, 9}, {9, 1}, {2, 2}, {2, 3}, {7, 5}, {199, 149}, {200, 150}};
  for (const auto& [width, height] : sizes) {
    const Image image = drawn(GetParam(), width, height);
    EXPECT_EQ(countPixels(image, [](const rgba8& c) { return c == leftover; }),
              0)
        << width << " x " << height;
    // A triangle of a single row or column, or one random triangle on a
    // tiny image, may cover no pixel at all when filled correctly.
    const bool mayDrawNothing =
        GetParam().draw == oneTriangle ||
        (GetParam().draw == manyTriangles && (width == 1 || height == 1));
    if (mayDrawNothing) continue;
    EXPECT_GT(countPixels(image, [](const rgba8& c) { return !(c == white); }),
              0)
        << "nothing drawn at " << width << " x " << height;
  }
}

// A window under 4 pixels in a direction has an empty image.
TEST_P(EveryScene, LeavesAnEmptyImageEmpty) {
  for (const auto& [width, height] :
       {std::pair(0u, 0u), std::pair(0u, 5u), std::pair(5u, 0u)}) {
    Image image(width, height);
    GetParam().draw(image);
    EXPECT_EQ(image.width(), width);
    EXPECT_EQ(image.height(), height);
  }
}

// The same seed (and clock time) gives the same picture.
TEST_P(EveryScene, SameSeedSamePicture) {
  seedRandom(7);
  const Image first = drawn(GetParam(), 61, 43);
  drand();
  seedRandom(7);
  EXPECT_TRUE(ascii::sameImage(drawn(GetParam(), 61, 43), first));
}

INSTANTIATE_TEST_SUITE_P(Table, EveryScene, testing::ValuesIn(SCENES),
                         testName);

class Scenes : public testing::Test {
 protected:
  void SetUp() override { seedRandom(1); }
};

// On one pixel the lines and spokes all come down to pixel (0, 0).
TEST_F(Scenes, OnePixel) {
  for (void (*draw)(Image&) : {fewLines, manyLines}) {
    EXPECT_TRUE(ascii::matchesRows(shape(drawn(draw, 1, 1)), {"#"}));
  }
}

// Spokes 0, 4, 9 and 14 as line calls (x0, y0, x1, y1): each starts in its
// own colour, that colour lies on its pixels only, and no pixel of it is
// left white (later spokes may cross it).
TEST_F(Scenes, FewLinesSpokes) {
  struct Case {
    unsigned width, height;
    std::vector<std::vector<int>> spokes;
  };
  const Case cases[] = {
      {200,
       150,
       {{106, 76, 166, 86},
        {100, 81, 105, 141},
        {93, 74, 33, 74},
        {100, 68, 105, 8}}},
      {199,
       149,
       {{105, 75, 164, 84},
        {99, 80, 104, 139},
        {92, 73, 33, 73},
        {99, 67, 104, 8}}},
  };
  for (const Case& c : cases) {
    const Image image = drawn(fewLines, c.width, c.height);
    const Pixels drawnOn =
        pixelsWhere(image, [](const rgba8& p) { return !(p == white); });
    for (const std::vector<int>& s : c.spokes) {
      SCOPED_TRACE(testing::Message()
                   << "spoke from (" << s[0] << ", " << s[1] << ") at "
                   << c.width << " x " << c.height);
      const Pixels line = pixelsOf(
          drawnBy(c.width, c.height,
                  [&](Rasterizer2D& r) { r.line(s[0], s[1], s[2], s[3]); }),
          black);
      const Pixels own = pixelsOf(image, pixel(image, s[0], s[1]));
      EXPECT_TRUE(
          std::includes(line.begin(), line.end(), own.begin(), own.end()));
      EXPECT_TRUE(std::includes(drawnOn.begin(), drawnOn.end(), line.begin(),
                                line.end()));
    }
    // Where the spokes run the image is drawn; elsewhere it stays white.
    EXPECT_EQ(pixel(image, 0, 0), white);
    EXPECT_EQ(pixel(image, c.width / 2, c.height / 2), white);
  }
}

// The pictures of the shipped starter primitives: circle octants, boxes
// for triangles, and the pixel counts of both.
class StarterScenes : public Scenes {};

// Each circle's octant starts straight above the centre, so the centre
// column holds one pixel per radius; the whole picture is those octants,
// each in a colour of its own.
TEST_F(StarterScenes, SomeCirclesRadii) {
  struct Case {
    unsigned width, height;
    std::vector<int> radii;
  };
  const Case cases[] = {
      {200,
       150,
       {0, 3, 7, 11, 15, 19, 23, 27, 31, 35, 39, 43, 47, 51, 55, 59, 63, 67,
        71}},
      {199,
       149,
       {0, 3, 7, 11, 15, 19, 23, 27, 31, 35, 38, 42, 46, 50, 54, 58, 62, 66,
        70}},
  };
  for (const Case& c : cases) {
    const Image image = drawn(someCircles, c.width, c.height);
    const int mx = int(c.width / 2), my = int(c.height / 2);
    std::vector<int> column;
    for (unsigned y = 0; y < c.height; ++y) {
      if (!(pixel(image, unsigned(mx), y) == white))
        column.push_back(int(y) - my);
    }
    EXPECT_EQ(column, c.radii) << c.width << " x " << c.height;

    const Image octants = drawnBy(c.width, c.height, [&](Rasterizer2D& r) {
      for (const int radius : c.radii) r.circle(mx, my, radius);
    });
    EXPECT_TRUE(ascii::sameImage(shape(image), octants));
    const int r = c.radii.back();
    const Image last = drawnBy(
        c.width, c.height, [&](Rasterizer2D& rast) { rast.circle(mx, my, r); });
    const Pixels own =
        pixelsOf(image, pixel(image, unsigned(mx), unsigned(my + r)));
    EXPECT_EQ(own, pixelsOf(last, black));
  }
}

// One box in one colour on white, at any seed.
TEST_F(StarterScenes, OneTriangleIsAFilledBox) {
  for (const auto& [width, height] :
       {std::pair(7u, 5u), std::pair(200u, 150u)}) {
    for (std::uint32_t seed = 0; seed < 20; ++seed) {
      seedRandom(seed);
      const Image image = drawn(oneTriangle, width, height);
      const Pixels ink =
          pixelsWhere(image, [](const rgba8& c) { return !(c == white); });
      ASSERT_FALSE(ink.empty());
      int left = int(width), right = -1, bottom = int(height), top = -1;
      for (const auto& [x, y] : ink) {
        left = std::min(left, x), right = std::max(right, x);
        bottom = std::min(bottom, y), top = std::max(top, y);
      }
      const Image box = drawnBy(width, height, [&](Rasterizer2D& r) {
        r.rectangle(left, bottom, right, top);
      });
      EXPECT_TRUE(ascii::sameImage(shape(image), box)) << "seed " << seed;
      EXPECT_EQ(pixelsOf(image, pixel(image, unsigned(left), unsigned(top))),
                ink);
    }
  }
}

TEST_F(StarterScenes, ManyLinesAndTrianglesCover) {
  const auto notWhite = [](const rgba8& c) { return !(c == white); };
  const int lines = countPixels(drawn(manyLines, 200, 150), notWhite);
  EXPECT_GT(lines, 10000);
  EXPECT_LT(lines, 27000);

  const Image boxes = drawn(manyTriangles, 200, 150);
  EXPECT_GT(countPixels(boxes, notWhite), 200 * 150 * 95 / 100);
  std::set<std::uint32_t> colors;
  for (unsigned i = 0; i < 200 * 150; ++i) {
    const rgba8 c = boxes.data()[i];
    colors.insert(std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b);
  }
  EXPECT_GT(colors.size(), 10u);
}

// Each press draws a new picture: the engine moves on between draws.
TEST_F(Scenes, RandomScenesDifferFromRunToRun) {
  for (void (*draw)(Image&) : {fewLines, manyLines, oneTriangle}) {
    const Image first = drawn(draw, 200, 150);
    EXPECT_FALSE(ascii::sameImage(drawn(draw, 200, 150), first));
  }
}

// On 301 columns the hue is the column in degrees: red, yellow, green,
// cyan, blue and magenta every 60 columns, each column one colour.
TEST_F(Scenes, RainbowSpectrum) {
  const Image image = drawn(rainbow, 301, 7);
  const std::pair<unsigned, rgba8> stops[] = {
      {0, {255, 0, 0, 255}},   {60, {255, 255, 0, 255}},
      {120, {0, 255, 0, 255}}, {180, {0, 255, 255, 255}},
      {240, {0, 0, 255, 255}}, {300, {255, 0, 255, 255}},
  };
  for (const auto& [x, color] : stops)
    EXPECT_EQ(pixel(image, x, 0), color) << x;
  EXPECT_EQ(pixel(image, 30, 0).g, 127);
  for (unsigned x = 0; x < 301; ++x) {
    for (unsigned y = 1; y < 7; ++y)
      ASSERT_EQ(pixel(image, x, y), pixel(image, x, 0)) << x << ", " << y;
  }
}

// At 3:00:30 the hour hand points right, the minute hand up and the second
// hand down; hour marks reach further in than minute marks.
TEST_F(Scenes, ClockFace) {
  Image image(200, 150);
  drawClockAt(image, 15, 0, 30);
  const double radius = 0.45 * 150;
  const auto near = [&](int x, int y, bool (*is)(const rgba8&)) {
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        if (is(pixel(image, unsigned(x + dx), unsigned(y + dy)))) return true;
      }
    }
    return false;
  };
  const auto dark = [](const rgba8& c) { return c.r + c.g + c.b == 0; };
  const auto blue = [](const rgba8& c) { return c.b > 2 * c.r + 50; };
  const auto red = [](const rgba8& c) { return c.r > 2 * c.g + 50; };
  const auto grey = [](const rgba8& c) {
    return c.r == c.g && c.g == c.b && c.r > 0 && c.r < 255;
  };
  EXPECT_TRUE(near(100 + int(0.3 * radius), 75, dark));
  EXPECT_FALSE(near(100 - int(0.3 * radius), 75, dark));
  EXPECT_TRUE(near(101, 75 + int(0.6 * radius), blue));
  EXPECT_TRUE(near(100, 75 - int(0.8 * radius), red));
  EXPECT_FALSE(near(100, 75 + int(0.8 * radius), red));
  for (int mark = 0; mark < 60; ++mark) {
    const double angle = mark * 6 * std::acos(-1.0) / 180;
    const auto at = [&](double r) {
      return std::make_pair(int(100 + r * radius * std::sin(angle)),
                            int(75 + r * radius * std::cos(angle)));
    };
    const auto [ox, oy] = at(0.97);
    EXPECT_TRUE(near(ox, oy, grey)) << mark;
    const auto [ix, iy] = at(0.85);
    EXPECT_EQ(near(ix, iy, grey), mark % 5 == 0) << mark;
  }
}

// The clock shows the time it is drawn at, or the time fixed for it.
TEST_F(Scenes, ClockShowsNowUnlessFixed) {
  const auto at = [](const QTime& t) {
    Image image(61, 43);
    drawClockAt(image, t.hour(), t.minute(), t.second());
    return image;
  };
  const QTime before = QTime::currentTime();
  const Image now = drawn(drawClock, 61, 43);
  const QTime after = QTime::currentTime();
  EXPECT_TRUE(ascii::sameImage(now, at(before)) ||
              ascii::sameImage(now, at(after)));

  fixClockTime(10, 10, 30);
  EXPECT_TRUE(
      ascii::sameImage(drawn(drawClock, 61, 43), at(QTime(10, 10, 30))));
  releaseClockTime();
  const QTime later = QTime::currentTime();
  const Image released = drawn(drawClock, 61, 43);
  EXPECT_TRUE(ascii::sameImage(released, at(later)) ||
              ascii::sameImage(released, at(QTime::currentTime())));
}

TEST_F(Scenes, SpecialShowsTheSet) {
  const Image image = drawn(special, 200, 150);
  EXPECT_EQ(countPixels(image, [](const rgba8& c) { return c == white; }), 0);
  // Pixel 142 of row 75 is near c = 0, deep inside; the corners escape.
  EXPECT_EQ(pixel(image, 142, 75), rgba8({0, 0, 0, 255}));
  for (const auto& [x, y] : {std::pair(0u, 0u), std::pair(199u, 0u),
                             std::pair(0u, 149u), std::pair(199u, 149u)}) {
    const rgba8 c = pixel(image, x, y);
    EXPECT_GT(c.r + c.g + c.b, 0) << x << ", " << y;
  }
  std::set<std::uint32_t> colors;
  for (unsigned x = 0; x < 200; ++x) {
    const rgba8 c = pixel(image, x, 75);
    colors.insert(std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b);
  }
  EXPECT_GT(colors.size(), 10u);
}
