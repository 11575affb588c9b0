// The record of a rasterizer's writes: what is recorded, under which call,
// and what is left out.
#include "common/record/write_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "common/rasterizer2d.h"
#include "common/record/pixel_log.h"
#include "common/record/record_views.h"

namespace {

struct Span {
  unsigned x0, x1, y;
  bool operator==(const Span& o) const {
    return x0 == o.x0 && x1 == o.x1 && y == o.y;
  }
};

std::ostream& operator<<(std::ostream& out, const Span& s) {
  return out << "(" << s.x0 << "-" << s.x1 << ", " << s.y << ")";
}

// The writes the record stands for, one by one, in order: each pixel of
// a run or a list and each row of a box.
std::vector<Span> spans(const WriteRecord& record) {
  std::vector<Span> found;
  for (const auto& w : record.writes())
    for (std::uint64_t i = 0; i < w.steps(); ++i)
      record.forEachStep(w, i, 1, [&](unsigned x0, unsigned x1, unsigned y) {
        found.push_back({x0, x1, y});
      });
  return found;
}

// Each entry as "x0-x1 y0-y1" and its kind: "run >" or "run <" (right or
// leftwards), "rows ^" or "rows v" (up or down); a list as "list" and its
// pixels.
std::vector<std::string> entries(const WriteRecord& record) {
  std::vector<std::string> found;
  for (const auto& w : record.writes()) {
    if (w.listed > 0) {
      std::string list = "list";
      record.forEachRow(w, [&](unsigned x, unsigned, unsigned y) {
        list += " " + std::to_string(x) + "," + std::to_string(y);
      });
      found.push_back(list);
      continue;
    }
    found.push_back(
        std::to_string(w.x0) + "-" + std::to_string(w.x1) + " " +
        std::to_string(w.y0) + "-" + std::to_string(w.y1) +
        (w.run ? " run " : " rows ") +
        (w.run ? (w.reverse ? "<" : ">") : (w.reverse ? "v" : "^")));
  }
  return found;
}

// The text and the write range of every call.
std::vector<std::string> calls(const WriteRecord& record) {
  std::vector<std::string> found;
  for (std::size_t c = 0; c < record.calls().size(); ++c)
    found.push_back(WriteRecord::text(record.calls()[c]) + " " +
                    std::to_string(record.calls()[c].firstWrite) + "-" +
                    std::to_string(record.endOf(c)));
  return found;
}

}  // namespace

// The exact writes of the shipped starter primitives, in order: the line's
// ties, the triangle's box and the circle's octant.
TEST(StarterRecord, RecordsEveryPrimitiveCallWithItsWritesAfterTheClear) {
  Image image(7, 5);
  WriteRecord record(image);
  const Rasterizer2D::Recording active(record);
  Rasterizer2D rast(image);
  rast.line(0, 0, 2, 0);  // before the clear: not recorded
  EXPECT_FALSE(record.started());
  rast.clear();
  EXPECT_TRUE(record.started());
  rast.line(0, 0, 4, 2);
  rast.color(1, 0, 0);
  rast.rectangle(4, 3, 1, 1);
  rast.triangle(6, 4, 5, 3, 6, 3);
  rast.circle(3, 2, 2);

  EXPECT_EQ(calls(record), (std::vector<std::string>{
                               "line(0, 0, 4, 2) 0-1",
                               "rectangle(4, 3, 1, 1) 1-2",
                               "triangle(6, 4, 5, 3, 6, 3) 2-3",
                               "circle(3, 2, 2) 3-4",
                           }));
  // Pixels plotted one by one are kept as a list, spans as boxes.
  EXPECT_EQ(entries(record), (std::vector<std::string>{
                                 "list 0,0 1,1 2,1 3,2 4,2",
                                 "1-4 1-3 rows ^",
                                 "5-6 3-4 rows ^",
                                 "list 3,4 4,4 5,3",
                             }));
  EXPECT_EQ(spans(record), (std::vector<Span>{
                               {0, 0, 0},
                               {1, 1, 1},
                               {2, 2, 1},
                               {3, 3, 2},
                               {4, 4, 2},
                               {1, 4, 1},
                               {1, 4, 2},
                               {1, 4, 3},
                               {5, 6, 3},
                               {5, 6, 4},
                               {3, 3, 4},
                               {4, 4, 4},
                               {5, 5, 3},
                           }));
  EXPECT_EQ(record.steps(), 13u);
  EXPECT_EQ(record.pixelWrites(), 5u + 12 + 4 + 3);
  EXPECT_EQ(record.calls()[0].color.r, 0);
  EXPECT_EQ(record.calls()[1].color.r, 255);
  EXPECT_EQ(record.width(), 7u);
  EXPECT_EQ(record.height(), 5u);
  EXPECT_TRUE(record.complete());
  for (std::uint64_t step = 0; step < 13; ++step)
    EXPECT_EQ(record.callOfStep(step), step < 5    ? 0u
                                       : step < 8  ? 1
                                       : step < 10 ? 2
                                                   : 3)
        << "step " << step;
  const std::size_t callOfEntry[] = {0, 1, 2, 3};
  for (std::size_t entry = 0; entry < 4; ++entry)
    EXPECT_EQ(record.callOf(entry), callOfEntry[entry]) << entry;
  EXPECT_EQ(record.stepEndOf(1), 8u);
  EXPECT_EQ(record.stepEndOf(3), 13u);
}

// Writes of one call that continue each other share an entry, in either
// direction; anything else starts a new one. Each case is one call's
// writes (x0, x1, y) on 9 x 6.
TEST(WriteRecord, KeepsWritesThatContinueEachOtherAsOneEntry) {
  const struct {
    const char* what;
    std::vector<Span> writes;
    std::vector<std::string> entries;
  } cases[] = {
      {"pixels rightwards",
       {{2, 2, 1}, {3, 3, 1}, {4, 4, 1}},
       {"2-4 1-1 run >"}},
      {"pixels leftwards",
       {{4, 4, 1}, {3, 3, 1}, {2, 2, 1}},
       {"2-4 1-1 run <"}},
      {"a column upwards",
       {{3, 3, 0}, {3, 3, 1}, {3, 3, 2}},
       {"3-3 0-2 rows ^"}},
      {"a column downwards", {{3, 3, 5}, {3, 3, 4}}, {"3-3 4-5 rows v"}},
      {"spans upwards", {{1, 5, 2}, {1, 5, 3}, {1, 5, 4}}, {"1-5 2-4 rows ^"}},
      {"spans downwards", {{1, 5, 4}, {1, 5, 3}}, {"1-5 3-4 rows v"}},
      {"a gap", {{2, 2, 1}, {4, 4, 1}}, {"2-2 1-1 rows ^", "4-4 1-1 rows ^"}},
      {"turning back",
       {{2, 2, 1}, {3, 3, 1}, {2, 2, 1}},
       {"2-3 1-1 run >", "2-2 1-1 rows ^"}},
      {"the next row",
       {{2, 2, 1}, {3, 3, 1}, {4, 4, 2}},
       {"2-3 1-1 run >", "4-4 2-2 rows ^"}},
      {"a diagonal",
       {{2, 2, 1}, {3, 3, 2}},
       {"2-2 1-1 rows ^", "3-3 2-2 rows ^"}},
      {"other columns",
       {{1, 5, 2}, {1, 4, 3}},
       {"1-5 2-2 rows ^", "1-4 3-3 rows ^"}},
      {"spans turning back",
       {{1, 5, 2}, {1, 5, 3}, {1, 5, 2}},
       {"1-5 2-3 rows ^", "1-5 2-2 rows ^"}},
      {"a span after a pixel",
       {{2, 2, 1}, {2, 3, 1}},
       {"2-2 1-1 rows ^", "2-3 1-1 rows ^"}},
      {"a pixel above a run",
       {{2, 2, 1}, {3, 3, 1}, {3, 3, 2}},
       {"2-3 1-1 run >", "3-3 2-2 rows ^"}},
  };
  const rgba8 ink{0, 0, 0, 255};
  for (const auto& c : cases) {
    Image image(9, 6);
    WriteRecord record(image);
    record.cleared(image);
    record.call(image, "line", {}, ink);
    for (const Span& w : c.writes) record.write(image, w.x0, w.x1, w.y, ink);
    EXPECT_EQ(entries(record), c.entries) << c.what;
    EXPECT_EQ(spans(record), c.writes) << c.what;
    EXPECT_EQ(record.steps(), c.writes.size()) << c.what;
  }
}

// Pixels a rasterizer plots come to the record a log at a time: pixels
// along rows are kept as runs, others (lines, circles) as a list, each
// step in the order plotted. Each case is one log of one call on 9 x 6.
TEST(WriteRecord, KeepsALogOfPixelsAsRunsOrAList) {
  using Pixels = std::vector<std::pair<int, int>>;
  const struct {
    const char* what;
    Pixels pixels;
    std::vector<std::string> entries;
  } cases[] = {
      {"a row rightwards",
       {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}},
       {"1-5 1-1 run >"}},
      {"a row leftwards", {{5, 1}, {4, 1}, {3, 1}}, {"3-5 1-1 run <"}},
      {"rows of a triangle",
       {{1, 1},
        {2, 1},
        {3, 1},
        {4, 1},
        {5, 1},
        {6, 1},
        {1, 2},
        {2, 2},
        {3, 2},
        {4, 2},
        {5, 2},
        {6, 2}},
       {"1-6 1-1 run >", "1-6 2-2 run >"}},
      {"a line",
       {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}},
       {"list 0,0 1,0 2,1 3,1 4,2"}},
      {"a circle's mirror points",
       {{4, 1}, {4, 5}, {1, 3}, {7, 3}, {4, 1}},
       {"list 4,1 4,5 1,3 7,3 4,1"}},
      {"one pixel", {{3, 2}}, {"3-3 2-2 rows ^"}},
  };
  const rgba8 ink{0, 0, 0, 255};
  for (const auto& c : cases) {
    Image image(9, 6);
    WriteRecord record(image);
    record.cleared(image);
    record.call(image, "line", {}, ink);
    std::uint64_t buffer[PixelLog::SIZE];
    PixelLog log(buffer, ink, record.calls().size());
    std::vector<Span> plotted;
    for (const auto& [x, y] : c.pixels) {
      *log.next++ = PixelLog::pixel(x, y);
      plotted.push_back({unsigned(x), unsigned(x), unsigned(y)});
    }
    log = record.write(image, log);
    EXPECT_EQ(log.next, buffer) << c.what;
    EXPECT_EQ(entries(record), c.entries) << c.what;
    EXPECT_EQ(spans(record), plotted) << c.what;
    EXPECT_EQ(record.steps(), plotted.size()) << c.what;
    EXPECT_EQ(record.pixelWrites(), plotted.size()) << c.what;
    EXPECT_TRUE(record.complete()) << c.what;
  }
}

// A log in another colour than its call's goes under an unnamed call, as
// any such write does; a log whose call is no longer the last (another
// rasterizer drew in between) cannot be placed: the record says it is
// incomplete rather than give its pixels to the wrong call.
TEST(WriteRecord, ALogGoesUnderItsCallOrNowhere) {
  Image image(9, 6);
  WriteRecord record(image);
  record.cleared(image);
  const rgba8 ink{0, 0, 0, 255}, red{255, 0, 0, 255};
  record.call(image, "line", {}, ink);
  std::uint64_t buffer[PixelLog::SIZE];
  PixelLog log(buffer, red, record.calls().size());
  *log.next++ = PixelLog::pixel(1, 1);
  *log.next++ = PixelLog::pixel(2, 2);
  log = record.write(image, log);
  EXPECT_EQ(calls(record),
            (std::vector<std::string>{"line() 0-0", "unnamed() 0-2"}));
  EXPECT_EQ(log.calls, 2u);
  EXPECT_TRUE(record.complete());

  record.call(image, "line", {}, red);
  *log.next++ = PixelLog::pixel(3, 3);
  record.write(image, log);
  EXPECT_EQ(record.steps(), 2u);
  EXPECT_FALSE(record.complete());
}

// Pixels are listed while the room for them lasts; after that they are
// kept as runs, columns and single pixels, and the record stays complete.
TEST(WriteRecord, ListsFillUpThenPixelsTakeEntriesOfTheirOwn) {
  Image image(PixelLog::SIZE, PixelLog::SIZE);
  WriteRecord record(image);
  record.cleared(image);
  const rgba8 ink{0, 0, 0, 255};
  record.call(image, "line", {}, ink);
  std::uint64_t buffer[PixelLog::SIZE];
  PixelLog log(buffer, ink, record.calls().size());
  const std::size_t logs = WriteRecord::MAX_LISTED / PixelLog::SIZE + 1;
  for (std::size_t n = 0; n < logs; ++n) {
    for (int i = 0; i < int(PixelLog::SIZE); ++i)
      *log.next++ = PixelLog::pixel(i, i);  // a diagonal: a list
    log = record.write(image, log);
  }
  EXPECT_TRUE(record.complete());
  EXPECT_EQ(record.pixelWrites(), logs * PixelLog::SIZE);
  EXPECT_EQ(record.writes().size(), logs - 1 + PixelLog::SIZE);
  EXPECT_EQ(record.writes().back().listed, 0u);
  EXPECT_EQ(record.writes()[logs - 2].listed, PixelLog::SIZE);
}

// Whatever the writes, the entries stand for exactly them, in order, and
// never join two calls' writes.
TEST(WriteRecord, EntriesGiveBackEveryWriteInOrder) {
  Image image(9, 6);
  WriteRecord record(image);
  record.cleared(image);
  std::vector<Span> written;
  std::vector<std::size_t> callOfWrite;
  unsigned seed = 7;
  int x = 4, y = 3;
  const auto next = [&seed](int n) {
    seed = seed * 1103515245 + 12345;
    return int((seed >> 16) % unsigned(n));
  };
  for (int i = 0; i < 3000; ++i) {
    if (next(40) == 0) record.call(image, "line", {i}, {0, 0, 0, 255});
    // Mostly a step to a neighbour, along the row more often than not;
    // sometimes a jump or a span.
    const int move = next(10);
    if (move < 7) {
      x = std::clamp(x + next(3) - 1, 0, 8);
      if (next(3) == 0) y = std::clamp(y + next(3) - 1, 0, 5);
    } else if (move < 9) {
      x = next(9);
      y = next(6);
    }
    const int x1 = move == 9 ? std::min(8, x + next(3)) : x;
    if (record.calls().empty()) record.call(image, "line", {}, {0, 0, 0, 255});
    record.write(image, unsigned(x), unsigned(x1), unsigned(y), {0, 0, 0, 255});
    written.push_back({unsigned(x), unsigned(x1), unsigned(y)});
    callOfWrite.push_back(record.calls().size() - 1);
  }
  EXPECT_EQ(spans(record), written);
  EXPECT_EQ(record.steps(), written.size());
  for (std::size_t i = 0; i < written.size(); ++i)
    ASSERT_EQ(record.callOfStep(i), callOfWrite[i]) << "write " << i;
}

// Whatever the primitives draw, each call's writes are the pixels that the
// call draws on its own, and every write falls under its call.
TEST(WriteRecord, EachCallsWritesAreThePixelsItDraws) {
  using Draw = std::function<void(Rasterizer2D&)>;
  const std::vector<Draw> draws = {
      [](Rasterizer2D& r) { r.line(0, 0, 4, 2); },
      [](Rasterizer2D& r) { r.line(6, 0, 1, 4); },
      [](Rasterizer2D& r) { r.rectangle(4, 3, 1, 1); },
      [](Rasterizer2D& r) { r.triangle(0, 0, 6, 1, 2, 4); },
      [](Rasterizer2D& r) { r.circle(3, 2, 2); },
  };
  Image image(7, 5);
  WriteRecord record(image);
  {
    const Rasterizer2D::Recording active(record);
    Rasterizer2D rast(image);
    rast.clear();
    for (const Draw& draw : draws) draw(rast);
  }
  ASSERT_EQ(record.calls().size(), draws.size());
  std::size_t pixels = 0;
  for (std::size_t c = 0; c < draws.size(); ++c) {
    Image alone(7, 5);
    Rasterizer2D rast(alone);
    draws[c](rast);
    std::set<std::pair<unsigned, unsigned>> drawn, recorded;
    for (unsigned y = 0; y < 5; ++y)
      for (unsigned x = 0; x < 7; ++x)
        if (alone.data()[x + y * 7].r != 255) drawn.insert({x, y});
    for (std::size_t w = record.calls()[c].firstWrite; w < record.endOf(c);
         ++w) {
      record.forEachRow(record.writes()[w],
                        [&](unsigned x0, unsigned x1, unsigned y) {
                          for (unsigned x = x0; x <= x1; ++x)
                            recorded.insert({x, y});
                          pixels += x1 - x0 + 1;
                        });
      EXPECT_EQ(record.callOf(w), c) << "write " << w;
    }
    EXPECT_EQ(recorded, drawn) << WriteRecord::text(record.calls()[c]);
  }
  EXPECT_EQ(record.pixelWrites(), pixels);
}

// Lines longer than the rasterizer's log are kept whole, each pixel one
// step in the order plotted: the starter draws each of these from left to
// right, one pixel a column.
TEST(StarterRecord, LinesLongerThanTheLogAreKeptWholeAndInOrder) {
  const int lines[][4] = {
      {0, 0, 2050, 1000},     // a first-octant line: a list, logs long
      {0, 1090, 2050, 1080},  // rising: the starter draws a row, a run
      {0, 0, 1050, 1090},     // steep: the starter draws a diagonal
  };
  Image image(2100, 1100);
  WriteRecord record(image);
  const Rasterizer2D::Recording active(record);
  Rasterizer2D rast(image);
  rast.clear();
  for (const auto& l : lines) rast.line(l[0], l[1], l[2], l[3]);
  ASSERT_TRUE(record.complete());
  ASSERT_EQ(record.calls().size(), 3u);
  for (std::size_t c = 0; c < 3; ++c) {
    Image alone(2100, 1100);
    Rasterizer2D(alone).line(lines[c][0], lines[c][1], lines[c][2],
                             lines[c][3]);
    std::vector<Span> steps;
    for (std::size_t e = record.calls()[c].firstWrite; e < record.endOf(c); ++e)
      for (std::uint64_t k = 0; k < record.writes()[e].steps(); ++k)
        record.forEachStep(record.writes()[e], k, 1,
                           [&](unsigned x0, unsigned x1, unsigned y) {
                             steps.push_back({x0, x1, y});
                           });
    std::size_t drawn = 0;
    for (std::size_t i = 0; i < std::size_t(2100) * 1100; ++i)
      drawn += alone.data()[i].r != 255;
    ASSERT_EQ(steps.size(), drawn) << c;
    for (std::size_t i = 0; i < steps.size(); ++i) {
      ASSERT_EQ(steps[i].x0, unsigned(lines[c][0]) + i) << c << " step " << i;
      ASSERT_EQ(alone.data()[steps[i].x0 + steps[i].y * 2100].r, 0) << c;
    }
    EXPECT_LT(record.endOf(c) - record.calls()[c].firstWrite, 4u) << c;
  }
}

TEST(WriteRecord, ANewClearStartsAgainAndOtherImagesAreIgnored) {
  Image image(7, 5), other(7, 5);
  WriteRecord record(image);
  const Rasterizer2D::Recording active(record);
  Rasterizer2D rast(image), elsewhere(other);
  rast.clear();
  rast.line(0, 0, 3, 0);
  elsewhere.clear();  // another image's clear does not restart
  elsewhere.rectangle(0, 0, 6, 4);
  EXPECT_EQ(record.steps(), 4u);
  rast.clear();
  rast.line(1, 1, 1, 1);
  EXPECT_EQ(calls(record), std::vector<std::string>{"line(1, 1, 1, 1) 0-1"});
  EXPECT_EQ(spans(record), (std::vector<Span>{{1, 1, 1}}));
}

TEST(WriteRecord, OnlyTheActiveRecordHearsTheRasterizer) {
  Image image(7, 5);
  WriteRecord outer(image), inner(image);
  Rasterizer2D rast(image);
  EXPECT_EQ(Rasterizer2D::activeRecord(), nullptr);
  {
    const Rasterizer2D::Recording a(outer);
    rast.clear();
    {
      const Rasterizer2D::Recording b(inner);
      EXPECT_EQ(Rasterizer2D::activeRecord(), &inner);
      rast.clear();
      rast.rectangle(0, 0, 0, 1);
    }
    EXPECT_EQ(Rasterizer2D::activeRecord(), &outer);
    rast.rectangle(0, 0, 0, 2);
  }
  EXPECT_EQ(Rasterizer2D::activeRecord(), nullptr);
  rast.rectangle(0, 0, 0, 3);
  EXPECT_EQ(inner.steps(), 2u);
  EXPECT_EQ(outer.steps(), 3u);
}

// Code that writes without naming a call still has every write recorded
// in its colour.
TEST(WriteRecord, WritesWithoutACallGoUnderUnnamedCallsOfTheirColour) {
  Image image(7, 5);
  WriteRecord record(image);
  record.cleared(image);
  const rgba8 red{255, 0, 0, 255}, blue{0, 0, 255, 255};
  record.write(image, 0, 0, 0, red);
  record.call(image, "line", {0, 1, 2, 1}, red);
  record.write(image, 0, 2, 1, red);
  record.write(image, 3, 3, 1, blue);
  EXPECT_EQ(calls(record),
            (std::vector<std::string>{"unnamed() 0-1", "line(0, 1, 2, 1) 1-2",
                                      "unnamed() 2-3"}));
  EXPECT_EQ(record.calls()[2].color.b, 255);
}

// Past its limits the record keeps what it has, says so, and knows which
// pixels were written beyond it; calls go on being kept after the entries
// run out.
TEST(WriteRecord, StopsAtItsLimitsAndSaysSo) {
  Image image(3, 4096);
  const rgba8 ink{0, 0, 0, 255};
  {
    WriteRecord record(image);
    record.cleared(image);
    record.call(image, "scatter", {}, ink);
    // A log of a run of three first, so that the entries' memory grows
    // from three rather than from a power of two.
    std::uint64_t buffer[PixelLog::SIZE];
    PixelLog log(buffer, ink, record.calls().size());
    for (int x : {0, 1, 2}) *log.next++ = PixelLog::pixel(x, 0);
    record.write(image, log);
    // Pixels apart from each other: an entry each.
    for (std::size_t i = 1; i < WriteRecord::MAX_WRITES; ++i)
      record.write(image, 0, 0, unsigned(i % 2048) * 2, ink);
    EXPECT_TRUE(record.complete());
    EXPECT_EQ(record.writes().size(), WriteRecord::MAX_WRITES);
    // The memory is bounded as the entries are.
    EXPECT_LE(record.writes().capacity(), WriteRecord::MAX_WRITES);
    EXPECT_FALSE(record.unkept(0, 0));
    record.write(image, 0, 2, 1, ink);
    EXPECT_FALSE(record.complete());
    EXPECT_TRUE(record.callsComplete());
    EXPECT_EQ(record.writes().size(), WriteRecord::MAX_WRITES);
    EXPECT_EQ(record.steps(), WriteRecord::MAX_WRITES + 2);
    record.call(image, "line", {1, 2, 3, 4}, ink);
    record.write(image, 2, 2, 4095, {255, 0, 0, 255});  // no unnamed call
    EXPECT_EQ(record.calls().size(), 2u);
    EXPECT_EQ(record.calls()[1].firstWrite, WriteRecord::MAX_WRITES);
    for (const auto& [x, y, unkept] : {std::tuple{0u, 1u, true},
                                       {2u, 1u, true},
                                       {2u, 4095u, true},
                                       {0u, 0u, false},
                                       {1u, 0u, false},
                                       {2u, 4094u, false}})
      EXPECT_EQ(record.unkept(x, y), unkept) << x << ", " << y;
    record.cleared(image);
    EXPECT_FALSE(record.unkept(0, 1));
    EXPECT_TRUE(record.complete());
  }
  {
    Rasterizer2D rast(image);
    WriteRecord record(image);
    const Rasterizer2D::Recording active(record);
    rast.clear();
    for (std::size_t i = 0; i < WriteRecord::MAX_CALLS; ++i)
      rast.line(0, 0, 0, 0);
    EXPECT_TRUE(record.complete());
    rast.line(1, 0, 1, 0);
    EXPECT_FALSE(record.complete());
    EXPECT_FALSE(record.callsComplete());
    EXPECT_EQ(record.calls().size(), WriteRecord::MAX_CALLS);
    EXPECT_EQ(record.steps(), WriteRecord::MAX_CALLS);
    EXPECT_TRUE(record.unkept(1, 0));
    // A clear starts a complete record again.
    rast.clear();
    rast.line(0, 0, 0, 0);
    EXPECT_TRUE(record.complete());
    EXPECT_EQ(record.writes().size(), 1u);
  }
}

// The image grew after its clear: the record cannot place the writes
// past its size, not even those that continue an entry.
TEST(WriteRecord, AWriteOutsideTheClearedSizeEndsTheRecord) {
  Image image(7, 5);
  WriteRecord record(image);
  const Rasterizer2D::Recording active(record);
  Rasterizer2D rast(image);
  rast.clear();
  image.resize(9, 7);
  rast.line(6, 0, 7, 0);
  EXPECT_FALSE(record.complete());
  EXPECT_EQ(record.steps(), 1u);
  rast.line(4, 1, 8, 1);
  EXPECT_EQ(spans(record),
            (std::vector<Span>{{6, 6, 0}, {4, 4, 1}, {5, 5, 1}, {6, 6, 1}}));
  rast.rectangle(0, 3, 1, 6);
  EXPECT_EQ(entries(record).back(), "0-1 3-4 rows ^");
  const WriteHistory history(record);  // within the record's 7 x 5
  EXPECT_EQ(history.count(6, 1), 1u);
}

// Made again for the next scene, a record starts empty and waits for its
// clear, keeping its memory.
TEST(WriteRecord, RestartWaitsForTheNextClear) {
  Image image(7, 5);
  WriteRecord record(image);
  Rasterizer2D rast(image);
  const Rasterizer2D::Recording active(record);
  rast.clear();
  rast.line(0, 0, 6, 0);
  record.restart();
  EXPECT_FALSE(record.started());
  EXPECT_TRUE(record.writes().empty());
  EXPECT_EQ(record.steps(), 0u);
  rast.line(0, 1, 6, 1);  // before the clear
  EXPECT_EQ(record.steps(), 0u);
  rast.clear();
  rast.line(0, 2, 2, 2);
  EXPECT_EQ(spans(record),
            (std::vector<Span>{{0, 0, 2}, {1, 1, 2}, {2, 2, 2}}));
}

// The usual first triangle fill, every pixel of each row through its own
// write: 10000 random boxes of Many Triangles at 200 x 150 take one entry
// a row, within the limits.
TEST(WriteRecord, ABusySceneWrittenPixelByPixelStaysComplete) {
  Image image(200, 150);
  WriteRecord record(image);
  record.cleared(image);
  unsigned seed = 1;
  const auto next = [&seed](unsigned n) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 8) % n;
  };
  std::uint64_t pixels = 0;
  std::size_t rows = 0;
  for (int i = 0; i < 10000; ++i) {
    const rgba8 color{std::uint8_t(i), 0, 0, 255};
    record.call(image, "triangle", {}, color);
    // The bounding box of three random vertices.
    const unsigned xs[] = {next(200), next(200), next(200)};
    const unsigned ys[] = {next(150), next(150), next(150)};
    const auto [x0, x1] = std::minmax({xs[0], xs[1], xs[2]});
    const auto [y0, y1] = std::minmax({ys[0], ys[1], ys[2]});
    for (unsigned y = y0; y <= y1; ++y, ++rows)
      for (unsigned x = x0; x <= x1; ++x, ++pixels)
        record.write(image, x, x, y, color);
  }
  EXPECT_TRUE(record.complete());
  EXPECT_EQ(record.steps(), pixels);
  EXPECT_EQ(record.pixelWrites(), pixels);
  EXPECT_GT(pixels, std::uint64_t(WriteRecord::MAX_WRITES) * 10);
  EXPECT_LE(record.writes().size(), rows);
}
