// The expected picture of a record's calls and the difference from what
// was written, for records made by hand: whatever the primitives that
// ran, only the calls decide the expected picture.
#include "common/exercise/expected_picture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/rasterizer2d.h"
#include "common/record/record_views.h"
#include "tests/ascii_image.h"

namespace {

const rgba8 INK{0, 0, 0, 255};

struct Pixel {
  unsigned x, y;
};

// A record on `image` after its clear, made call by call with the writes
// a primitive made, whatever they are.
class Recorder {
 public:
  explicit Recorder(Image& image) : m_image(image), m_record(image) {
    m_record.cleared(image);
  }
  Recorder& call(const char* name, std::initializer_list<int> args,
                 const std::vector<Pixel>& writes, const rgba8& color = INK) {
    m_record.call(m_image, name, args, color);
    for (const Pixel& p : writes) m_record.write(m_image, p.x, p.x, p.y, color);
    return *this;
  }
  const WriteRecord& record() const { return m_record; }

 private:
  Image& m_image;
  WriteRecord m_record;
};

// Each pixel's mark as a character, top row first: '.' nothing, '#'
// right, '?' missing, '!' extra, '2' written more often than due.
std::vector<std::string> marks(const Difference& d) {
  std::vector<std::string> rows;
  for (unsigned y = d.image().height(); y-- > 0;) {
    std::string row;
    for (unsigned x = 0; x < d.image().width(); ++x)
      row += ".#?!2"[int(d.mark(x, y))];
    rows.push_back(row);
  }
  return rows;
}

// The rows one below the other, for a failure's message.
std::string shown(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) text += "\n" + row;
  return text;
}

using ascii::same;

}  // namespace

// The calls are drawn by the definitions, not by what was written: a line
// that wrote one pixel (its ties, drawn toward its end point (0, 0), to
// the left), a triangle that wrote its box, a circle's octant.
// A rectangle is its box; writes that named no call stay as written.
TEST(ExpectedPicture, DrawsEachCallByItsDefinition) {
  Image image(13, 9);
  Recorder r(image);
  r.call("line", {4, 8, 0, 0}, {{4, 8}})
      .call("triangle", {6, 0, 12, 0, 6, 4}, {{6, 0}, {7, 0}})
      .call("circle", {9, 6, 2}, {})
      .call("rectangle", {2, 7, 3, 8}, {});
  r.call("unnamed", {}, {{12, 8}});
  const ExpectedPicture expected(r.record());
  EXPECT_TRUE(ascii::matchesRows(expected.image(), {
                                                       "..###...###.#",
                                                       "..##...#...#.",
                                                       "...#...#...#.",
                                                       "..#....#...#.",
                                                       "..#.....###..",
                                                       ".#....##.....",
                                                       ".#....###....",
                                                       "#.....#####..",
                                                       "#............",
                                                   }));
  EXPECT_TRUE(expected.complete());
  EXPECT_EQ(expected.outside(), 0u);
  EXPECT_EQ(expected.count(3, 7), 2u);  // the line and the rectangle
  EXPECT_EQ(expected.lastCall(3, 7), 3u);
  EXPECT_EQ(expected.lastCall(12, 8), 4u);
  EXPECT_EQ(expected.lastCall(5, 5), ExpectedPicture::NONE);
}

// Half-way between two pixels either is right, and the difference marks
// neither; the expected picture, which depends on nothing but the calls,
// draws the one toward the end point, whichever the call wrote.
TEST(ExpectedPicture, TiesGoTowardTheEndPointAndCountForNeither) {
  Image image(5, 5);
  // line(0, 0, 4, 1) passes half-way at x = 2, line(0, 0, 1, 4) at y = 2.
  Recorder upper(image), lower(image);
  upper.call("line", {0, 0, 4, 1}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}})
      .call("line", {0, 0, 1, 4}, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {1, 4}});
  lower.call("line", {0, 0, 4, 1}, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}})
      .call("line", {0, 0, 1, 4}, {{0, 0}, {0, 1}, {0, 2}, {1, 3}, {1, 4}});
  for (const Recorder* r : {&upper, &lower}) {
    EXPECT_TRUE(
        ascii::matchesRows(ExpectedPicture(r->record()).image(),
                           {".#...", ".#...", ".#...", "#.###", "##..."}));
    const Difference d(r->record(), WriteHistory(r->record()));
    EXPECT_EQ(d.missing() + d.extra() + d.twice(), 0u) << shown(marks(d));
  }
}

// Where a rectangle covers a pixel of a line, the line has the pixel only
// when it is written beyond the rectangle's share: a tie is the line's
// other pixel then, and a hole in the line stays missing.
TEST(Difference, ALinesPixelIsItsOwnBeyondWhatARectangleWrites) {
  const struct {
    std::vector<Pixel> line;
    const char* marks;
  } drawn[] = {
      // line(0, 0, 4, 1) passes half-way at x = 2; the rectangle is (2, 0).
      {{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}, "..###|###.."},
      {{{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}}, "...##|###.."},
      {{{0, 0}, {1, 0}, {3, 1}, {4, 1}}, "..?##|###.."},
  };
  for (const auto& d : drawn) {
    Image image(5, 2);
    Recorder r(image);
    r.call("rectangle", {2, 0, 2, 0}, {{2, 0}})
        .call("line", {0, 0, 4, 1}, d.line);
    const Difference diff(r.record(), WriteHistory(r.record()));
    const std::vector<std::string> rows = marks(diff);
    EXPECT_EQ(rows.at(0) + "|" + rows.at(1), d.marks) << shown(rows);
  }
}

// Missing, extra and written more often than the definitions: each its
// own colour over the faded picture, and counted.
TEST(Difference, MarksMissingExtraAndTooOftenOverTheFadedPicture) {
  Image image(9, 4);
  Recorder r(image);
  // A line that stops short, one that overshoots with a pixel written
  // twice, which a line may, and a rectangle over part of the first that
  // writes a pixel twice, which it may not.
  r.call("line", {0, 0, 6, 0}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}})
      .call("line", {0, 2, 3, 2},
            {{0, 2}, {1, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 3}})
      .call("rectangle", {2, 0, 2, 1}, {{2, 0}, {2, 1}, {2, 1}},
            {0, 0, 255, 255});
  for (const auto& w : r.record().writes())
    r.record().forEachRow(w, [&](unsigned x0, unsigned x1, unsigned y) {
      for (unsigned x = x0; x <= x1; ++x) image.put(x, y, INK);
    });
  image.put(2, 0, {0, 0, 255, 255});
  image.put(2, 1, {0, 0, 255, 255});
  const Difference d(r.record(), WriteHistory(r.record()));
  EXPECT_EQ(marks(d), (std::vector<std::string>{
                          ".....!...",
                          "####!....",
                          "..2......",
                          "####???..",
                      }));
  EXPECT_EQ(d.missing(), 3u);
  EXPECT_EQ(d.extra(), 2u);
  EXPECT_EQ(d.twice(), 1u);
  using check::Mark;
  using check::markColor;
  EXPECT_TRUE(same(ascii::pixel(d.image(), 4, 0), markColor(Mark::missing)));
  EXPECT_TRUE(same(ascii::pixel(d.image(), 4, 2), markColor(Mark::extra)));
  EXPECT_TRUE(same(ascii::pixel(d.image(), 2, 1), markColor(Mark::twice)));
  EXPECT_TRUE(same(ascii::pixel(d.image(), 0, 0), {191, 191, 191, 255}));
  EXPECT_TRUE(same(ascii::pixel(d.image(), 2, 0), {191, 191, 255, 255}));
  EXPECT_TRUE(same(ascii::pixel(d.image(), 8, 3), ascii::white));
  // Each mark as the checker words it, naming the call.
  EXPECT_EQ(d.reason(4, 0),
            "line(0, 0, 6, 0): pixel (4, 0) not written: the nearest row to "
            "the ideal line (0.0) in column 4");
  EXPECT_EQ(d.reason(4, 2),
            "line(0, 2, 3, 2): pixel (4, 2) lies beyond the end point (3, 2)");
  EXPECT_EQ(d.reason(2, 1), "pixel (2, 1) written twice (expected once)");
  EXPECT_EQ(d.reason(8, 3), "");
  EXPECT_EQ(d.verdict(4, 2),
            "extra: line(0, 2, 3, 2): pixel (4, 2) lies beyond the end point "
            "(3, 2)");
  EXPECT_EQ(d.verdict(2, 1), d.reason(2, 1));
  EXPECT_EQ(d.verdict(0, 0), "");
  EXPECT_EQ(d.message(), "line(0, 0, 6, 0): end point (6, 0) not written");
}

// A record made by the rasterizer: the starter's first-octant line is
// right, its triangle the box around the definition's.
TEST(Difference, StarterLineIsRightAndItsTriangleABox) {
  Image image(12, 8);
  WriteRecord record(image);
  {
    const Rasterizer2D::Recording active(record);
    Rasterizer2D rast(image);
    rast.clear();
    rast.line(0, 0, 9, 3);
    rast.color(1, 0, 0);
    rast.triangle(1, 4, 6, 4, 1, 7);
  }
  const Difference d(record, WriteHistory(record));
  EXPECT_EQ(marks(d), (std::vector<std::string>{
                          ".!!!!!!.....",
                          ".##!!!!.....",
                          ".####!!.....",
                          ".!!!!!!.....",
                          "........##..",
                          ".....###....",
                          "..###.......",
                          "##..........",
                      }));
  EXPECT_EQ(d.missing(), 0u);
  EXPECT_EQ(d.extra(), 18u);
  EXPECT_EQ(d.twice(), 0u);
}

// Drawn on any number of threads, the same picture and counts, and the
// same pixels left out below and left of the picture.
TEST(ExpectedPicture, TheSameOnAnyNumberOfThreads) {
  Image image(64, 48);
  WriteRecord record(image);
  {
    const Rasterizer2D::Recording active(record);
    Rasterizer2D rast(image);
    rast.clear();
    for (int i = 0; i < 600; ++i) {
      rast.color(float(i % 7) / 6, float(i % 5) / 4, float(i % 3) / 2);
      const int x = i * 37 % 50, y = i * 23 % 36;
      if (i % 3 == 0) rast.triangle(x, y, x + 13, y + 5, x + 4, y + 11);
      if (i % 3 == 1) rast.line(x, y, (x * 7) % 63, (y * 5) % 47);
      if (i % 3 == 2) rast.circle(x + 6, y + 6, i % 6);
    }
    // Its definition reaches past the bottom and the left edge; the
    // record holds one pixel of it.
    const rgba8 ink{0, 0, 0, 255};
    record.call(image, "circle", {3, 2, 4}, ink);
    record.write(image, 3, 3, 6, ink);
  }
  const ExpectedPicture one(record, 1);
  EXPECT_GT(one.outside(), 0u);
  for (unsigned threads : {2u, 5u, 0u, 48u, 100u}) {
    const ExpectedPicture many(record, threads);
    EXPECT_TRUE(ascii::sameImage(many.image(), one.image())) << threads;
    EXPECT_EQ(many.outside(), one.outside()) << threads;
    for (unsigned y = 0; y < 48; ++y)
      for (unsigned x = 0; x < 64; ++x) {
        ASSERT_EQ(many.count(x, y), one.count(x, y)) << x << ", " << y;
        ASSERT_EQ(many.lastCall(x, y), one.lastCall(x, y)) << x << ", " << y;
      }
  }
}

// A whole circle around a centre near the edge reaches past the image,
// where the octant that ran did not: those pixels are left out.
TEST(ExpectedPicture, LeavesOutPixelsPastTheImage) {
  Image image(6, 6);
  Recorder r(image);
  r.call("circle", {1, 1, 3}, {{1, 4}});
  const ExpectedPicture expected(r.record());
  EXPECT_GT(expected.outside(), 0u);
  EXPECT_EQ(expected.count(1, 4), 1u);
  EXPECT_EQ(expected.count(4, 1), 1u);
}

// Writes that named no call are drawn as written: once the record filled
// up, some of them are not there to draw.
TEST(ExpectedPicture, IncompleteWhenWritesDrawnAsWrittenWereNotKept) {
  Image image(3, 4096);
  Recorder r(image);
  r.call("scatter", {}, {});
  WriteRecord& record = const_cast<WriteRecord&>(r.record());
  for (std::size_t i = 0; i <= WriteRecord::MAX_WRITES; ++i)
    record.write(image, 0, 0, unsigned(i % 2048) * 2, INK);
  EXPECT_FALSE(ExpectedPicture(record).complete());

  Image small(4, 4);
  Recorder lines(small);
  lines.call("line", {0, 0, 3, 0}, {});
  EXPECT_TRUE(ExpectedPicture(lines.record()).complete());
}
