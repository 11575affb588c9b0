// The views of a record without a window: overdraw counts and picture, the
// replayed picture at each step, the viewer's keys and titles.
#include "common/record/record_views.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "common/exercise/expected_picture.h"
#include "common/rasterizer2d.h"
#include "common/record/pixel_log.h"
#include "tests/ascii_image.h"

namespace {

const std::string DASH = " \u2014 ";

// Records `draw` on a fresh image of the given size, after its clear.
std::unique_ptr<WriteRecord> recordOf(
    Image& image, const std::function<void(Rasterizer2D&)>& draw) {
  auto record = std::make_unique<WriteRecord>(image);
  const Rasterizer2D::Recording active(*record);
  Rasterizer2D rast(image);
  rast.clear();
  draw(rast);
  return record;
}

// Two overlapping boxes and a line across them, on 7 x 5.
void boxesAndLine(Rasterizer2D& rast) {
  rast.rectangle(0, 0, 3, 2);
  rast.color(1, 0, 0);
  rast.rectangle(2, 1, 5, 3);
  rast.color(0, 0, 1);
  rast.line(0, 1, 6, 1);
}

// Twelve overlapping calls of every kind on 13 x 7.
void mixedCalls(Rasterizer2D& rast) {
  for (int i = 0; i < 12; ++i) {
    rast.color(float(i % 2), float(i % 3) / 2, float(i % 4) / 3);
    // Every call stays inside the 13 x 7 image.
    const int x = i * 7 % 9 + 1, y = i * 3 % 4 + 1;
    if (i % 3 == 0) rast.triangle(x, y, x + 3, y, x, y + 2);
    if (i % 3 == 1) rast.line(x, y, x + 3, y + 1);
    if (i % 3 == 2) rast.circle(x, y, 1);
  }
}

// Each pixel's count as a digit, in ASCII rows (top row first).
std::vector<std::string> countRows(const WriteHistory& history, unsigned w,
                                   unsigned h) {
  std::vector<std::string> rows;
  for (unsigned y = h; y-- > 0;) {
    std::string row;
    for (unsigned x = 0; x < w; ++x)
      row += char('0' + std::min(history.count(x, y), 9u));
    rows.push_back(row);
  }
  return rows;
}

using ascii::same;

}  // namespace

TEST(WriteHistory, CountsEveryPixelOfEveryWriteAndKeepsTheLast) {
  Image image(7, 5);
  const auto record = recordOf(image, boxesAndLine);
  const WriteHistory history(*record);
  EXPECT_EQ(countRows(history, 7, 5), (std::vector<std::string>{
                                          "0000000",
                                          "0011110",
                                          "1122110",
                                          "2233221",
                                          "1111000",
                                      }));
  EXPECT_EQ(history.overwritten(), 8u);
  EXPECT_EQ(record->callOf(history.lastWrite(2, 1)), 2u);
  EXPECT_EQ(record->callOf(history.lastWrite(4, 3)), 1u);
  EXPECT_EQ(record->callOf(history.lastWrite(0, 0)), 0u);
  EXPECT_EQ(history.lastWrite(6, 4), WriteHistory::NONE);

  const Image overdraw = overdrawPicture(*record, history);
  for (unsigned y = 0; y < 5; ++y)
    for (unsigned x = 0; x < 7; ++x)
      EXPECT_TRUE(same(ascii::pixel(overdraw, x, y),
                       OVERDRAW_COLORS[std::min(history.count(x, y), 3u)]))
          << x << ", " << y;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < i; ++j)
      EXPECT_FALSE(same(OVERDRAW_COLORS[i], OVERDRAW_COLORS[j]));
}

// Counts and last writes against the plain way: every pixel of every
// write, in order.
TEST(WriteHistory, AgreesWithWalkingEveryPixelOfEveryWrite) {
  Image image(13, 7);
  const auto record = recordOf(image, mixedCalls);
  std::vector<std::uint32_t> counts(std::size_t(13) * 7, 0),
      last(std::size_t(13) * 7, WriteHistory::NONE);
  for (std::uint32_t i = 0; i < record->writes().size(); ++i) {
    record->forEachRow(record->writes()[i],
                       [&](unsigned x0, unsigned x1, unsigned y) {
                         for (unsigned x = x0; x <= x1; ++x) {
                           ++counts[x + y * 13];
                           last[x + y * 13] = i;
                         }
                       });
  }
  const WriteHistory history(*record);
  std::size_t overwritten = 0;
  for (unsigned y = 0; y < 7; ++y)
    for (unsigned x = 0; x < 13; ++x) {
      EXPECT_EQ(history.count(x, y), counts[x + y * 13]) << x << ", " << y;
      EXPECT_EQ(history.lastWrite(x, y), last[x + y * 13]) << x << ", " << y;
      overwritten += counts[x + y * 13] > 1;
    }
  EXPECT_EQ(history.overwritten(), overwritten);
  EXPECT_GT(overwritten, 5u);
}

// At every step the replay equals the cleared image with the first `step`
// writes drawn again, whichever way it got there; at the end it is the
// picture as drawn.
// The writes of a record one by one, in order, each with its colour: the
// reference for the replay.
struct Step {
  unsigned x0, x1, y;
  rgba8 color;
};
std::vector<Step> stepsOf(const WriteRecord& record) {
  std::vector<Step> steps;
  for (std::size_t e = 0; e < record.writes().size(); ++e) {
    const WriteRecord::Write& w = record.writes()[e];
    const rgba8 color = record.calls()[record.callOf(e)].color;
    for (unsigned k = 0; k < w.steps(); ++k)
      record.forEachStep(w, k, 1, [&](unsigned x0, unsigned x1, unsigned y) {
        steps.push_back({x0, x1, y, color});
      });
  }
  return steps;
}

// A list may write a pixel twice: both writes count, in the history and in
// the replay's readout, each from its own step on.
TEST(ReplayPicture, APixelListedTwiceCountsTwice) {
  Image image(5, 4);
  WriteRecord record(image);
  record.cleared(image);
  const rgba8 ink{0, 0, 0, 255};
  record.call(image, "circle", {}, ink);
  std::uint64_t buffer[PixelLog::SIZE];
  PixelLog log(buffer, ink, record.calls().size());
  for (const auto& [x, y] : {std::pair{1, 1}, {3, 2}, {1, 1}})
    *log.next++ = PixelLog::pixel(x, y);
  record.write(image, log);
  ASSERT_EQ(record.writes().size(), 1u);
  EXPECT_EQ(WriteHistory(record).count(1, 1), 2u);
  ReplayPicture replay(record);
  const std::uint32_t counts[] = {0, 1, 1, 2};
  for (std::uint64_t step = 0; step <= 3; ++step) {
    replay.go(step);
    EXPECT_EQ(replay.pixel(1, 1).count, counts[step]) << "step " << step;
    EXPECT_EQ(replay.pixel(3, 2).count, step >= 2 ? 1u : 0u) << step;
  }
}

// At every step the replay equals the cleared image with the first `step`
// writes drawn again, whichever way it got there; at the end it is the
// picture as drawn. Each pixel's state at the step agrees too.
TEST(ReplayPicture, EveryStepForwardsAndBackwardsAgainstAReference) {
  Image image(13, 7);
  const auto record = recordOf(image, mixedCalls);
  const std::vector<Step> steps = stepsOf(*record);
  ASSERT_EQ(steps.size(), record->steps());
  ASSERT_GT(steps.size(), 30u);
  ASSERT_LT(record->writes().size(), steps.size());  // runs among them
  const auto reference = [&](std::size_t step) {
    Image expected(13, 7);
    for (std::size_t i = 0; i < step; ++i)
      expected.fillSpan(steps[i].x0, steps[i].x1, steps[i].y, steps[i].color);
    return expected;
  };
  const auto countAt = [&](std::size_t step, unsigned x, unsigned y) {
    std::uint32_t count = 0;
    for (std::size_t i = 0; i < step; ++i)
      count += steps[i].y == y && steps[i].x0 <= x && x <= steps[i].x1;
    return count;
  };

  // Without snapshots, and with them after every entry or every few.
  for (std::size_t interval :
       {std::size_t(0), std::size_t(1), std::size_t(5), std::size_t(7)}) {
    ReplayPicture replay(*record, interval);
    EXPECT_TRUE(ascii::sameImage(replay.image(), reference(0)));
    replay.go(steps.size() + 5);
    EXPECT_EQ(replay.step(), steps.size());
    EXPECT_TRUE(ascii::sameImage(replay.image(), image));
    for (std::size_t step :
         {std::size_t(3), std::size_t(2), std::size_t(17), std::size_t(18),
          std::size_t(0), steps.size() - 1, std::size_t(15), std::size_t(14),
          std::size_t(10), std::size_t(5), std::size_t(4), std::size_t(9),
          std::size_t(30), std::size_t(29)}) {
      replay.go(step);
      EXPECT_EQ(replay.step(), step);
      EXPECT_TRUE(ascii::sameImage(replay.image(), reference(step)))
          << "step " << step << ", snapshot interval " << interval;
      for (unsigned y = 0; y < 7; ++y)
        for (unsigned x = 0; x < 13; ++x)
          ASSERT_EQ(replay.pixel(x, y).count, countAt(step, x, y))
              << x << ", " << y << " at step " << step;
    }
  }
}

class RecordViewerTest : public testing::Test {
 protected:
  // Few lines as the window's first scene draws them, on 200 x 150.
  void SetUp() override {
    image = Image(200, 150);
    viewer.setRecord(recordOf(image, [](Rasterizer2D& rast) {
      rast.line(106, 76, 166, 86);  // 61 writes
      rast.color(1, 0, 0);
      rast.line(10, 10, 12, 10);         // 3 writes
      rast.rectangle(105, 75, 107, 77);  // 3 writes
    }));
  }
  std::string stepTitle(const char* step, const char* call) const {
    return "dotloom" + DASH + "step " + step + " of 67" + DASH + call;
  }

  Image image;
  RecordViewer viewer;
};

TEST_F(RecordViewerTest, ReplayKeysStepWritesAndCallsWithinTheRecord) {
  EXPECT_EQ(viewer.title(), "dotloom");
  EXPECT_EQ(viewer.shown(), nullptr);
  viewer.stepWrites(1);  // nothing outside the replay
  viewer.toggleReplay();
  ASSERT_EQ(viewer.view(), RecordViewer::View::replay);
  EXPECT_EQ(viewer.title(), stepTitle("67", "rectangle(105, 75, 107, 77)"));
  EXPECT_TRUE(ascii::sameImage(*viewer.shown(), image));

  struct Key {
    std::function<void()> press;
    const char* title[2];
  };
  const Key keys[] = {
      {[&] { viewer.stepWrites(1); }, {"67", "rectangle(105, 75, 107, 77)"}},
      {[&] { viewer.home(); }, {"0", "clear()"}},
      {[&] { viewer.stepWrites(-1); }, {"0", "clear()"}},
      {[&] { viewer.stepWrites(2); }, {"2", "line(106, 76, 166, 86)"}},
      {[&] { viewer.stepCalls(1); }, {"61", "line(106, 76, 166, 86)"}},
      {[&] { viewer.stepWrites(1); }, {"62", "line(10, 10, 12, 10)"}},
      {[&] { viewer.stepCalls(-1); }, {"61", "line(106, 76, 166, 86)"}},
      {[&] { viewer.stepCalls(-1); }, {"0", "clear()"}},
      {[&] { viewer.stepCalls(-1); }, {"0", "clear()"}},
      {[&] { viewer.end(); }, {"67", "rectangle(105, 75, 107, 77)"}},
      {[&] { viewer.stepCalls(1); }, {"67", "rectangle(105, 75, 107, 77)"}},
      {[&] { viewer.stepCalls(-1); }, {"64", "line(10, 10, 12, 10)"}},
      {[&] { viewer.stepWrites(-100); }, {"0", "clear()"}},
  };
  for (const Key& key : keys) {
    key.press();
    EXPECT_EQ(viewer.title(), stepTitle(key.title[0], key.title[1]));
  }

  viewer.stepWrites(2);
  Image two(200, 150);
  two.put(106, 76, {0, 0, 0, 255});
  two.put(107, 76, {0, 0, 0, 255});
  EXPECT_TRUE(ascii::sameImage(*viewer.shown(), two));
  EXPECT_TRUE(ascii::sameImage(image,
                               [] {
                                 Image finished(200, 150);
                                 Rasterizer2D rast(finished);
                                 rast.line(106, 76, 166, 86);
                                 rast.color(1, 0, 0);
                                 rast.line(10, 10, 12, 10);
                                 rast.rectangle(105, 75, 107, 77);
                                 return finished;
                               }()))
      << "the record's image itself is never touched";

  viewer.toggleReplay();
  EXPECT_EQ(viewer.view(), RecordViewer::View::picture);
  EXPECT_EQ(viewer.title(), "dotloom");
  // Entering again starts at the finished picture.
  viewer.toggleReplay();
  EXPECT_EQ(viewer.step(), 67u);
}

TEST_F(RecordViewerTest, PlayRunsToTheEndAndStartsOverFromThere) {
  viewer.toggleReplay();
  viewer.togglePlay();
  EXPECT_TRUE(viewer.playing());
  EXPECT_EQ(viewer.step(), 0u);
  EXPECT_EQ(viewer.playStride(), 1u);  // a line grows pixel by pixel
  viewer.playTick();
  viewer.playTick();
  EXPECT_EQ(viewer.step(), 2u);
  viewer.togglePlay();  // pause
  viewer.playTick();
  EXPECT_EQ(viewer.step(), 2u);
  viewer.togglePlay();
  for (int i = 0; i < 100; ++i) viewer.playTick();
  EXPECT_EQ(viewer.step(), 67u);
  EXPECT_FALSE(viewer.playing());
  viewer.leave();
  EXPECT_FALSE(viewer.playing());
  viewer.togglePlay();  // only in the replay
  EXPECT_FALSE(viewer.playing());
}

TEST_F(RecordViewerTest, OverdrawAndReplayTakeTurnsAndEscapeShowsThePicture) {
  viewer.toggleOverdraw();
  EXPECT_EQ(viewer.view(), RecordViewer::View::overdraw);
  // The rectangle covers two pixels of the first line.
  EXPECT_EQ(viewer.title(),
            "dotloom" + DASH + "overdraw: 2 pixels written more than once");
  EXPECT_TRUE(same(ascii::pixel(*viewer.shown(), 106, 76), OVERDRAW_COLORS[2]));
  EXPECT_TRUE(same(ascii::pixel(*viewer.shown(), 105, 76), OVERDRAW_COLORS[1]));
  viewer.toggleReplay();
  EXPECT_EQ(viewer.view(), RecordViewer::View::replay);
  viewer.toggleOverdraw();
  EXPECT_EQ(viewer.view(), RecordViewer::View::overdraw);
  viewer.toggleOverdraw();
  EXPECT_EQ(viewer.view(), RecordViewer::View::picture);
  viewer.toggleReplay();
  viewer.leave();
  EXPECT_EQ(viewer.view(), RecordViewer::View::picture);
  EXPECT_EQ(viewer.shown(), nullptr);

  viewer.toggleReplay();
  viewer.setRecord(nullptr);  // a resize or the next scene
  EXPECT_EQ(viewer.view(), RecordViewer::View::picture);
  for (auto toggle :
       {&RecordViewer::toggleOverdraw, &RecordViewer::toggleReplay}) {
    (viewer.*toggle)();
    EXPECT_EQ(viewer.view(), RecordViewer::View::picture);
    EXPECT_EQ(viewer.title(),
              "dotloom" + DASH + "nothing recorded: run a scene first");
    viewer.leave();
    EXPECT_EQ(viewer.title(), "dotloom");
  }
}

// The readout of each view, in the finished record and at a step of the
// replay.
TEST_F(RecordViewerTest, ReadoutTellsWhatEachViewShowsOfThePixel) {
  const rgba8 grey{1, 2, 3, 255};
  const auto at = [&](unsigned x, unsigned y) {
    return viewer.readout(x, y, grey);
  };
  const std::string rgba = DASH + "rgba 1 2 3 255" + DASH;
  const struct {
    unsigned x, y;
    std::string picture, overdraw;
  } pixels[] = {
      {106, 76, "rectangle(105, 75, 107, 77), written 2 times",
       "written 2 times"},
      {108, 76, "line(106, 76, 166, 86), written once", "written once"},
      {12, 10, "line(10, 10, 12, 10), written once", "written once"},
      {0, 0, "not written", "not written"},
  };
  for (const auto& p : pixels) {
    const std::string xy =
        "x " + std::to_string(p.x) + ", y " + std::to_string(p.y);
    EXPECT_EQ(at(p.x, p.y), xy + rgba + p.picture);
    viewer.toggleOverdraw();
    EXPECT_EQ(at(p.x, p.y), xy + DASH + p.overdraw);
    viewer.leave();
  }

  // In the replay: the state after the writes replayed so far.
  viewer.toggleReplay();
  const struct {
    std::uint64_t step;
    unsigned x, y;
    const char* text;
  } replayed[] = {
      {0, 106, 76, "not written yet"},
      {1, 106, 76, "line(106, 76, 166, 86), written once"},
      {1, 107, 76, "not written yet"},
      {64, 106, 76, "line(106, 76, 166, 86), written once"},
      {66, 106, 76, "rectangle(105, 75, 107, 77), written 2 times"},
      {65, 107, 76, "line(106, 76, 166, 86), written once"},
      {67, 107, 76, "rectangle(105, 75, 107, 77), written 2 times"},
      {62, 10, 10, "line(10, 10, 12, 10), written once"},
      {62, 11, 10, "not written yet"},
  };
  for (const auto& r : replayed) {
    viewer.home();
    viewer.stepWrites(long(r.step));
    EXPECT_EQ(at(r.x, r.y), "x " + std::to_string(r.x) + ", y " +
                                std::to_string(r.y) + rgba + r.text)
        << "step " << r.step;
  }
  // Outside the record, only where and what colour.
  viewer.leave();
  EXPECT_EQ(at(200, 0), "x 200, y 0" + DASH + "rgba 1 2 3 255");
  viewer.setRecord(nullptr);
  EXPECT_EQ(at(106, 76), "x 106, y 76" + DASH + "rgba 1 2 3 255");
}

TEST(RecordViewer, ARecordThatNeverStartedIsNone) {
  Image image(7, 5);
  RecordViewer viewer;
  viewer.setRecord(std::make_unique<WriteRecord>(image));
  EXPECT_EQ(viewer.record(), nullptr);
}

// A record that filled up says so in every title, and a pixel written
// after that has no history to tell.
TEST(RecordViewer, TitlesAndReadoutsSayWhenTheRecordIsIncomplete) {
  Image image(3, 4096);
  RecordViewer viewer;
  viewer.setRecord(recordOf(image, [&image](Rasterizer2D&) {
    WriteRecord& record = *Rasterizer2D::activeRecord();
    const rgba8 ink{0, 0, 0, 255};
    record.call(image, "scatter", {}, ink);
    for (std::size_t i = 0; i <= WriteRecord::MAX_WRITES; ++i)
      record.write(image, 0, 0, unsigned(i % 2048) * 2, ink);
    record.write(image, 2, 2, 7, ink);
  }));
  const std::string incomplete =
      DASH + "record incomplete, later writes not kept";
  viewer.toggleOverdraw();
  EXPECT_EQ(viewer.title(), "dotloom" + DASH +
                                "overdraw: 2048 pixels written more than once" +
                                incomplete);
  EXPECT_EQ(viewer.readout(2, 7, {}),
            "x 2, y 7" + DASH + "not recorded (record full)");
  EXPECT_EQ(viewer.readout(1, 7, {}), "x 1, y 7" + DASH + "not written");
  viewer.leave();
  const std::string black = DASH + "rgba 0 0 0 255" + DASH;
  EXPECT_EQ(viewer.readout(2, 7, {0, 0, 0, 255}),
            "x 2, y 7" + black + "not recorded (record full)");
  // The first pixel, written again after the record filled up.
  EXPECT_EQ(viewer.readout(0, 0, {0, 0, 0, 255}),
            "x 0, y 0" + black + "not recorded (record full)");
  viewer.toggleReplay();
  EXPECT_EQ(viewer.title(), "dotloom" + DASH + "step 4194304 of 4194304" +
                                DASH + "scatter()" + incomplete);
  EXPECT_EQ(viewer.readout(2, 7, {0, 0, 0, 255}),
            "x 2, y 7" + black + "not recorded (record full)");
  viewer.home();
  EXPECT_EQ(viewer.readout(0, 0, {0, 0, 0, 255}),
            "x 0, y 0" + black + "not written yet");
}

// E and D: the calls as the definitions draw them, and where the writes
// differ from that, with their titles and readouts; a record made by hand,
// so that no primitive decides what was written.
TEST(RecordViewer, ExpectedAndDifferenceViews) {
  Image image(20, 10);
  auto record = std::make_unique<WriteRecord>(image);
  const rgba8 ink{0, 0, 0, 255};
  record->cleared(image);
  record->call(image, "line", {2, 2, 8, 2}, ink);
  // Stops at x 5, and writes (9, 5) besides.
  for (unsigned x = 2; x <= 5; ++x) {
    record->write(image, x, x, 2, ink);
    image.put(x, 2, ink);
  }
  record->write(image, 9, 9, 5, ink);
  image.put(9, 5, ink);
  const Image picture = image;
  RecordViewer viewer;
  viewer.setRecord(std::move(record));

  viewer.toggleExpected();
  EXPECT_EQ(viewer.view(), RecordViewer::View::expected);
  EXPECT_EQ(viewer.title(), "dotloom" + DASH +
                                "expected: the calls as the definitions "
                                "draw them");
  EXPECT_TRUE(ascii::matchesRows(*viewer.shown(), [] {
    std::vector<std::string> rows(10, std::string(20, '.'));
    rows[7] = "..#######...........";
    return rows;
  }()));
  const std::string black = DASH + "rgba 0 0 0 255" + DASH;
  EXPECT_EQ(viewer.readout(7, 2, ink),
            "x 7, y 2" + black + "line(2, 2, 8, 2), written once");
  EXPECT_EQ(viewer.readout(9, 5, {255, 255, 255, 255}),
            "x 9, y 5" + DASH + "rgba 255 255 255 255" + DASH + "not written");

  viewer.toggleDifference();
  EXPECT_EQ(viewer.view(), RecordViewer::View::difference);
  EXPECT_EQ(viewer.title(), "dotloom" + DASH +
                                "difference: 3 missing, 1 extra, 0 written "
                                "twice");
  const struct {
    unsigned x, y;
    std::string text;
  } readouts[] = {
      // The checker's reasons, a missing end point first.
      {8, 2, "missing: end point (8, 2) not written"},
      {7, 2,
       "missing: pixel (7, 2) not written: the nearest row to the ideal "
       "line (2.0) in column 7"},
      {9, 5, "extra: pixel (9, 5) lies beyond the end point (8, 2)"},
      {3, 2,
       "written once" + DASH +
           "pixel (3, 2): one pixel per column, and (3, 2) is the nearest"},
      {0, 0, "not written"},
  };
  for (const auto& r : readouts)
    EXPECT_EQ(viewer.readout(r.x, r.y, {}), "x " + std::to_string(r.x) +
                                                ", y " + std::to_string(r.y) +
                                                DASH + r.text);
  EXPECT_TRUE(same(ascii::pixel(*viewer.shown(), 7, 2),
                   check::markColor(check::Mark::missing)));
  EXPECT_TRUE(same(ascii::pixel(*viewer.shown(), 9, 5),
                   check::markColor(check::Mark::extra)));
  // The replay tells the finished picture's verdict beside each step's.
  viewer.toggleReplay();
  viewer.home();
  EXPECT_EQ(viewer.readout(9, 5, ink),
            "x 9, y 5" + black + "not written yet" + DASH +
                "extra: pixel (9, 5) lies beyond the end point (8, 2)");
  EXPECT_EQ(viewer.readout(3, 2, ink), "x 3, y 2" + black + "not written yet");
  viewer.leave();

  // One view at a time; the key of the view shown, or Escape, goes back
  // to the picture, which stays as it was drawn.
  viewer.toggleOverdraw();
  EXPECT_EQ(viewer.view(), RecordViewer::View::overdraw);
  viewer.toggleExpected();
  EXPECT_EQ(viewer.view(), RecordViewer::View::expected);
  viewer.toggleExpected();
  EXPECT_EQ(viewer.view(), RecordViewer::View::picture);
  EXPECT_EQ(viewer.shown(), nullptr);
  viewer.toggleDifference();
  viewer.toggleDifference();
  EXPECT_EQ(viewer.view(), RecordViewer::View::picture);
  viewer.toggleDifference();
  viewer.leave();
  EXPECT_EQ(viewer.title(), "dotloom");
  EXPECT_TRUE(ascii::sameImage(image, picture));

  viewer.setRecord(nullptr);
  for (auto toggle :
       {&RecordViewer::toggleExpected, &RecordViewer::toggleDifference}) {
    (viewer.*toggle)();
    EXPECT_EQ(viewer.view(), RecordViewer::View::picture);
    EXPECT_EQ(viewer.title(),
              "dotloom" + DASH + "nothing recorded: run a scene first");
  }
}
