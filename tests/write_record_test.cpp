// The record of a rasterizer's writes: what is recorded, under which call,
// and what is left out.
#include "common/write_record.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/rasterizer2d.h"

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

std::vector<Span> spans(const WriteRecord& record) {
  std::vector<Span> found;
  for (const auto& w : record.writes()) found.push_back({w.x0, w.x1, w.y});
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
                               "line(0, 0, 4, 2) 0-5",
                               "rectangle(4, 3, 1, 1) 5-8",
                               "triangle(6, 4, 5, 3, 6, 3) 8-10",
                               "circle(3, 2, 2) 10-13",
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
  EXPECT_EQ(record.pixelWrites(), 5u + 12 + 4 + 3);
  EXPECT_EQ(record.calls()[0].color.r, 0);
  EXPECT_EQ(record.calls()[1].color.r, 255);
  EXPECT_EQ(record.width(), 7u);
  EXPECT_EQ(record.height(), 5u);
  EXPECT_TRUE(record.complete());
  for (std::size_t write = 0; write < 13; ++write)
    EXPECT_EQ(record.callOf(write), write < 5    ? 0u
                                    : write < 8  ? 1
                                    : write < 10 ? 2
                                                 : 3)
        << "write " << write;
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
      const WriteRecord::Write& write = record.writes()[w];
      for (unsigned x = write.x0; x <= write.x1; ++x)
        recorded.insert({x, write.y});
      pixels += write.x1 - write.x0 + 1;
      EXPECT_EQ(record.callOf(w), c) << "write " << w;
    }
    EXPECT_EQ(recorded, drawn) << WriteRecord::text(record.calls()[c]);
  }
  EXPECT_EQ(record.pixelWrites(), pixels);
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
  EXPECT_EQ(record.writes().size(), 4u);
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
      rast.line(0, 0, 1, 0);
    }
    EXPECT_EQ(Rasterizer2D::activeRecord(), &outer);
    rast.line(0, 0, 2, 0);
  }
  EXPECT_EQ(Rasterizer2D::activeRecord(), nullptr);
  rast.line(0, 0, 3, 0);
  EXPECT_EQ(inner.writes().size(), 2u);
  EXPECT_EQ(outer.writes().size(), 3u);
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

TEST(WriteRecord, StopsAtItsLimitsAndSaysSo) {
  Image image(1, 4096);
  Rasterizer2D rast(image);
  {
    WriteRecord record(image);
    const Rasterizer2D::Recording active(record);
    rast.clear();
    const std::size_t columns = WriteRecord::MAX_WRITES / 4096;
    for (std::size_t i = 0; i < columns; ++i) rast.rectangle(0, 0, 0, 4095);
    EXPECT_TRUE(record.complete());
    EXPECT_EQ(record.writes().size(), WriteRecord::MAX_WRITES);
    rast.rectangle(0, 0, 0, 0);
    EXPECT_FALSE(record.complete());
    EXPECT_EQ(record.writes().size(), WriteRecord::MAX_WRITES);
    EXPECT_EQ(record.calls().size(), columns + 1);
  }
  {
    WriteRecord record(image);
    const Rasterizer2D::Recording active(record);
    rast.clear();
    for (std::size_t i = 0; i < WriteRecord::MAX_CALLS; ++i)
      rast.line(0, 0, 0, 0);
    EXPECT_TRUE(record.complete());
    rast.line(0, 0, 0, 0);
    EXPECT_FALSE(record.complete());
    EXPECT_EQ(record.calls().size(), WriteRecord::MAX_CALLS);
    EXPECT_EQ(record.writes().size(), WriteRecord::MAX_CALLS);
    // A clear starts a complete record again.
    rast.clear();
    rast.line(0, 0, 0, 0);
    EXPECT_TRUE(record.complete());
    EXPECT_EQ(record.writes().size(), 1u);
  }
}

// The image grew after its clear: the record cannot place the write.
TEST(WriteRecord, AWriteOutsideTheClearedSizeEndsTheRecord) {
  Image image(7, 5);
  WriteRecord record(image);
  const Rasterizer2D::Recording active(record);
  Rasterizer2D rast(image);
  rast.clear();
  image.resize(9, 5);
  rast.line(6, 0, 7, 0);
  EXPECT_FALSE(record.complete());
  EXPECT_EQ(record.writes().size(), 1u);
}
