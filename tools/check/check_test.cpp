// The checker judged on hand-made pictures (never on a solution of the
// exercises), its case file, its child processes and its exit status.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/exercise/primitive_table.h"
#include "common/rasterizer2d.h"
#include "common/record/write_record.h"
#include "external/filesystem/path.h"
#include "tools/check/check_fixtures.h"
#include "tools/check/drawing.h"
#include "tools/check/picture_files.h"
#include "tools/check/report.h"
#include "tools/check/runner.h"

using namespace check;

namespace {

// A name of this test process's own in the temporary folder, which test
// runs of other builds share.
std::string scratch(const std::string& name) {
  return testing::TempDir() + name + "-" + std::to_string(::getpid());
}

// A case of the calls in `lines`, case-file lines joined by " + ":
// "triangle 0 0 4 0 4 4 + triangle 0 0 4 4 0 4".
Case caseOf(const std::string& lines) {
  std::string text = lines;
  for (std::size_t at; (at = text.find(" + ")) != std::string::npos;)
    text.replace(at, 3, "\n");
  const CaseFile file = parseCases(text, "fixture");
  EXPECT_TRUE(file.errors.empty()) << file.errors.at(0);
  Case c{"fixture", file.cases.at(0).shape, {}};
  for (const Case& one : file.cases) c.calls.push_back(one.calls.at(0));
  return c;
}

// A call as a line of a case file, "line 0 0 4 2".
Call call(const std::string& line) { return caseOf(line).calls.at(0); }

// The pixels the rows show written on the case's image: rows top first,
// row 0 the last one; '#' written once, a digit that many times.
Counts countsOf(const Case& c, const std::vector<std::string>& rows) {
  const Size size = imageFor(c);
  Counts counts(size.width, size.height);
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t x = 0; x < rows[r].size(); ++x) {
      const char cell = rows[r][x];
      if (cell == '#' || (cell >= '1' && cell <= '9'))
        counts.add(int(x), int(rows.size() - 1 - r),
                   cell == '#' ? 1 : std::uint32_t(cell - '0'));
    }
  return counts;
}

// The judged marks of the same rows: . # ? ! 2.
std::vector<std::string> marksOf(const Judgement& j,
                                 const std::vector<std::string>& rows) {
  std::vector<std::string> marks;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::string row;
    for (std::size_t x = 0; x < rows[r].size(); ++x)
      row += ".#?!2"[int(j.at(int(x), int(rows.size() - 1 - r)))];
    marks.push_back(row);
  }
  return marks;
}

std::string picture(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) text += "\n    " + row;
  return text;
}

struct Fixture {
  const char* what;
  const char* calls;
  std::vector<std::string> rows;
  bool pass;
  // The marks expected on the rows; none when empty.
  std::vector<std::string> marks = {};
};

void judgeAll(const std::vector<Fixture>& fixtures) {
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(std::string(f.what) + ": " + f.calls);
    const Case c = caseOf(f.calls);
    const Judgement j = judge(c, countsOf(c, f.rows));
    EXPECT_EQ(j.pass(), f.pass)
        << j.missing << " missing, " << j.extra << " extra, " << j.twice
        << " written twice; marks:" << picture(marksOf(j, f.rows));
    if (!f.marks.empty()) {
      EXPECT_EQ(marksOf(j, f.rows), f.marks)
          << "expected:" << picture(f.marks)
          << "\nactual:" << picture(marksOf(j, f.rows));
    }
  }
}

}  // namespace

TEST(CheckRules, LinesNearestTheIdealLineEitherPixelAtATie) {
  const char* const tie = "line 0 0 4 2";  // half-way at x = 1 and 3
  const char* const falling = "line 4 2 0 0";
  const char* const steep = "line 1 0 2 4";  // half-way at y = 2
  const std::vector<Fixture> fixtures = {
      {"tie, up", tie, {"...##", ".##..", "#...."}, true},
      {"tie, down", tie, {"....#", "..##.", "##..."}, true},
      {"tie, mixed", tie, {"...##", "..#..", "##..."}, true},
      {"reversed, same rule", falling, {"...##", ".##..", "#...."}, true},
      {"both tie pixels", tie, {"...##", ".###.", "##..."}, false},
      {"end point missing", tie, {"...#.", ".##..", "#...."}, false},
      {"not nearest", tie, {"..###", ".#...", "#...."}, false},
      {"steep: a pixel per row",
       steep,
       {"..#", "..#", ".#.", ".#.", ".#."},
       true},
      {"steep: other tie", steep, {"..#", "..#", "..#", ".#.", ".#."}, true},
      {"steep: a pixel per column",
       steep,
       {"..#", "..#", "...", ".#.", ".#."},
       false},
      {"zero length", "line 1 1 1 1", {"...", ".#.", "..."}, true},
      {"vertical", "line 1 0 1 2", {".#.", ".#.", ".#."}, true},
  };
  judgeAll(fixtures);
}

// The window's view, y up: the bottom edge and the right edge are left
// out, the top and left edges kept, whatever the winding.
TEST(CheckRules, TrianglesKeepTopAndLeftEdgesOnly) {
  const char* const square = "triangle 0 0 4 0 0 4";
  const char* const reversed = "triangle 0 0 0 4 4 0";
  const std::vector<std::string> halfSquare = {
      "......",  //
      "#.....",  //
      "##....",  //
      "###...",  //
      "......",  //
  };
  const char* const flatTop = "triangle 0 3 4 3 2 0";
  const std::vector<Fixture> fixtures = {
      {"left edge kept, bottom and diagonal not", square, halfSquare, true},
      {"either winding", reversed, halfSquare, true},
      {"bottom edge written",
       square,
       {"......", "#.....", "##....", "###...", "####.."},
       false},
      {"left edge missing",
       square,
       {"......", "......", ".#....", ".##...", "......"},
       false},
      {"flat top: its top edge kept",
       flatTop,
       {"####.", ".###.", "..#..", "....."},
       true},
      {"flat top: no top edge",
       flatTop,
       {".....", ".###.", "..#..", "....."},
       false},
      {"collinear: nothing",
       "triangle 0 0 2 1 4 2",
       {".....", ".....", "....."},
       true},
      {"collinear: its line",
       "triangle 0 0 2 1 4 2",
       {"....#", "..#..", "#...."},
       false},
  };
  judgeAll(fixtures);
}

// The two halves of a square share its diagonal; drawn together they
// write every pixel of the square once, the diagonal going to one of
// them. Written by both, the diagonal is written twice, not extra.
TEST(CheckRules, TrianglesDrawnTogetherWriteEachPixelOnce) {
  const char* const lower = "triangle 0 0 4 0 4 4";
  const char* const pair = "triangle 0 0 4 0 4 4 + triangle 0 0 4 4 0 4";
  const std::vector<std::string> square = {
      "####.", "####.", "####.", "####.", ".....",
  };
  const std::vector<Fixture> fixtures = {
      {"lower half",
       lower,
       {".....", "...#.", "..##.", ".###.", "....."},
       true},
      {"the pair", pair, square, true},
      {"the pair, the diagonal in both",
       pair,
       {"####.", "###2.", "##2#.", "#2##.", "....."},
       false,
       {"####.", "###2.", "##2#.", "#2##.", "....."}},
      {"the pair, every edge of both",
       pair,
       {"####2", "###2#", "##2##", "#2###", "2####"},
       false,
       {"####!", "###2!", "##2#!", "#2##!", "!!!!!"}},
      {"the pair, a hole",
       pair,
       {"####.", "##.#.", "####.", "####.", "....."},
       false,
       {"####.", "##?#.", "####.", "####.", "....."}},
      // Where two triangles overlap, a correct fill writes each twice.
      {"one triangle twice",
       "triangle 0 0 4 0 4 4 + triangle 0 0 4 0 4 4",
       {".....", "...2.", "..22.", ".222.", "....."},
       true},
      {"one triangle twice, written once",
       "triangle 0 0 4 0 4 4 + triangle 0 0 4 0 4 4",
       {".....", "...#.", "..##.", ".###.", "....."},
       false,
       {".....", "...?.", "..??.", ".???.", "....."}},
  };
  judgeAll(fixtures);
}

// Whole pictures take the pixels of rectangles and triangles a row at a
// time: the same pixels as their slots, over edges of every kind
// (horizontal, vertical, shared diagonals), slivers, points, lines and
// random shapes. The judge counts every primitive not judged as a pixel
// set by its runs alone.
TEST(CheckRules, RunsAreThePixelsOfTheSlots) {
  std::vector<std::vector<int>> args = {
      {0, 0, 4, 0, 0, 4},    {0, 0, 0, 4, 4, 0}, {0, 3, 4, 3, 2, 0},
      {0, 0, 4, 0, 4, 4},    {0, 0, 4, 4, 0, 4}, {0, 0, 2, 1, 4, 2},
      {3, 3, 3, 3, 3, 3},    {0, 0, 9, 1, 0, 2}, {5, 0, 0, 7, 6, 8},
      {-3, -2, 6, -9, 1, 4}, {0, 0, 1, 0, 0, 1}, {7, 0, 7, 9, 0, 5}};
  std::srand(7);
  for (int i = 0; i < 2000; ++i) {
    std::vector<int> a(6);
    for (int& v : a) v = std::rand() % 41 - 20;
    args.push_back(a);
  }
  for (const Primitive& primitive : PRIMITIVES) {
    if (primitive.pixelSet) continue;
    ASSERT_TRUE(primitive.runs) << primitive.name;
    for (const std::vector<int>& a : args) {
      std::vector<Point> slots, runs;
      for (const Slot& slot : primitive.expect(a.data())) {
        ASSERT_EQ(slot.size(), 1u);
        slots.push_back(slot.front());
      }
      for (const check::Run& run : primitive.runs(a.data()))
        for (int x = run.x0; x <= run.x1; ++x) runs.push_back({x, run.y});
      std::string call = primitive.name;
      for (std::size_t k = 0; k < primitive.argCount; ++k)
        call += " " + std::to_string(a[k]);
      ASSERT_TRUE(slots == runs) << call << ": " << slots.size() << " pixels, "
                                 << runs.size() << " in runs";
    }
  }
}

TEST(CheckRules, CirclesAreTheEightMirrorsOfOneOctant) {
  const std::vector<std::string> five = {
      "...#####...",  //
      "..#.....#..",  //
      ".#.......#.",  //
      "#.........#",  //
      "#.........#",  //
      "#.........#",  //
      "#.........#",  //
      "#.........#",  //
      ".#.......#.",  //
      "..#.....#..",  //
      "...#####...",  //
  };
  // The octant ends at (3, 4); its mirror (4, 3) closes the seam, and
  // nothing lies on the diagonal.
  std::vector<std::string> seam = five;
  seam[1][1] = seam[1][9] = seam[9][1] = seam[9][9] = '#';
  // Only the first octant, from the top clockwise.
  const std::vector<std::string> octant = {
      ".....####..", "........#..", ".........#.", "...........",
      "...........", "...........", "...........", "...........",
      "...........", "...........", "...........",
  };
  const std::vector<Fixture> fixtures = {
      {"r = 5", "circle 5 5 5", five, true},
      {"r = 5, seam doubled", "circle 5 5 5", seam, false},
      {"r = 5, one octant", "circle 5 5 5", octant, false},
      {"r = 1", "circle 1 1 1", {".#.", "#.#", ".#."}, true},
      {"r = 1, a ring", "circle 1 1 1", {"###", "#.#", "###"}, false},
      {"r = 0", "circle 1 1 0", {"...", ".#.", "..."}, true},
  };
  judgeAll(fixtures);
}

// Lines and circles are pixel sets: a pixel written twice is right, and
// counted as overwritten; one that two calls pass through is not even
// counted.
TEST(CheckRules, LinesAndCirclesArePixelSets) {
  struct Set {
    const char* calls;
    std::vector<std::string> rows;
    std::size_t overwritten;
  };
  const std::vector<Set> sets = {
      {"line 0 0 4 2", {"...##", ".2#..", "#...."}, 1},
      {"line 0 0 4 4 + line 0 4 4 0",
       {"#...#", ".#.#.", "..2..", ".#.#.", "#...#"},
       0},
      {"line 0 0 4 4 + line 0 4 4 0",
       {"#...#", ".#.#.", "..#..", ".#.#.", "#...#"},
       0},
      {"line 0 0 4 2 + line 4 2 4 4",
       {"....#", "....#", "...#2", ".##..", "#...."},
       0},
      {"circle 1 1 1", {".2.", "#.#", ".#."}, 1},
  };
  for (const Set& set : sets) {
    SCOPED_TRACE(set.calls + picture(set.rows));
    const Case c = caseOf(set.calls);
    const Judgement j = judge(c, countsOf(c, set.rows));
    EXPECT_TRUE(j.pass()) << picture(marksOf(j, set.rows));
    EXPECT_EQ(j.overwritten, set.overwritten);
    EXPECT_EQ(j.twice, 0u);
    EXPECT_EQ(j.message, "");
  }
}

// Each failure names, in one line, the first rule the picture breaks.
TEST(CheckRules, MessagesNameTheRuleBroken) {
  struct Message {
    const char* calls;
    std::vector<std::string> rows;
    const char* message;
  };
  const std::vector<std::string> five = {
      "...#####...", "..#.....#..", ".#.......#.", "#.........#",
      "#.........#", "#.........#", "#.........#", "#.........#",
      ".#.......#.", "..#.....#..", "...#####...",
  };
  std::vector<std::string> lowTop = five;
  lowTop[0][5] = '.';
  lowTop[1][5] = '#';
  const std::vector<Message> messages = {
      {"line 0 0 4 2",
       {"...#.", ".##..", "#...."},
       "end point (4, 2) not written"},
      {"line 4 2 0 0",
       {"....#", ".....", "....."},
       "end point (0, 0) not written"},
      {"line 0 0 5 2",
       {"....##", ".###..", "#....."},
       "pixel (1, 1): 1 is not the nearest row to the ideal line (0.4)"},
      {"line 0 0 4 2",
       {"..###", ".#...", "#...."},
       "pixel (2, 2): 2 is not the nearest row to the ideal line (1.0)"},
      {"line 0 0 4 2",
       {"...##", ".###.", "##..."},
       "pixel (1, 0): one pixel per column; where the ideal line passes "
       "half-way (0.5), either row is right, not both"},
      {"line 1 0 2 4",
       {"..#", "..#", "...", ".#.", ".#."},
       "row 2 has no pixel: the ideal line passes half-way (1.5) between "
       "columns 1 and 2"},
      {"line 0 0 2 0",
       {"####"},
       "pixel (3, 0) lies beyond the end point (2, 0)"},
      {"triangle 0 0 4 0 0 4",
       {"......", "#.....", "##....", "###...", "####.."},
       "pixel (0, 0) lies on a bottom edge"},
      {"triangle 0 0 4 0 0 4",
       {"....#.", "#.....", "##....", "###...", "......"},
       "pixel (4, 4) lies outside the triangle"},
      {"triangle 0 0 4 0 0 4",
       {"......", "......", ".#....", ".##...", "......"},
       "pixel (0, 1) not written: it lies on a left edge, which the triangle "
       "owns"},
      {"triangle 0 0 2 1 4 2",
       {"....#", "..#..", "#...."},
       "pixel (0, 0): the triangle has no area (its corners lie on one "
       "line), so it writes no pixel"},
      // Far from a triangle of no area, the triangle nearest explains it.
      {"triangle 0 0 2 1 4 2 + triangle 6 0 9 0 6 3",
       {".........#", "......#...", "......##..", ".........."},
       "triangle(6, 0, 9, 0, 6, 3): pixel (9, 3) lies outside the triangle"},
      {"triangle 0 0 4 0 4 4 + triangle 0 0 4 4 0 4",
       {"####.", "###2.", "##2#.", "#2##.", "....."},
       "pixel (1, 1) written twice: it lies on a right edge of "
       "triangle(0, 0, 4, 4, 0, 4), which triangle(0, 0, 4, 0, 4, 4) beside "
       "it owns"},
      {"triangle 0 0 4 0 4 4 + triangle 0 0 4 4 0 4",
       {"22222", "22222", "22222", "22222", "22222"},
       "pixel (0, 1) written twice: it lies outside triangle(0, 0, 4, 0, 4, "
       "4), and triangle(0, 0, 4, 4, 0, 4) owns it"},
      {"circle 5 5 5",
       {".....####..", "........#..", ".........#.", "...........",
        "...........", "...........", "...........", "...........",
        "...........", "...........", "..........."},
       "octant north to north-west (0 <= -dx <= dy) missing (6 of the 8 "
       "octants missing)"},
      {"triangle 0 0 4 0 4 4 + triangle 0 0 4 0 4 4",
       {".....", "...2.", "..22.", ".322.", "....."},
       "pixel (1, 1) written 3 times (expected twice)"},
      {"circle 5 5 5", lowTop,
       "pixel (5, 9): 9 is not the nearest row to the circle (10.0)"},
      {"circle 1 1 1",
       {"###", "#.#", "###"},
       "pixel (0, 0) lies outside the circle"},
  };
  for (const Message& m : messages) {
    SCOPED_TRACE(m.calls + picture(m.rows));
    const Case c = caseOf(m.calls);
    const Judgement j = judge(c, countsOf(c, m.rows));
    EXPECT_FALSE(j.pass());
    EXPECT_EQ(j.message, m.message);
  }
}

namespace {

// Every pixel a triangle's closed area holds, its whole boundary too, as a
// fill that keeps every edge writes them.
void fillClosed(Counts& counts, const Call& call) {
  const std::vector<int>& a = call.args;
  const auto orient = [](long ax, long ay, long bx, long by, long cx, long cy) {
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
  };
  const long area = orient(a[0], a[1], a[2], a[3], a[4], a[5]);
  if (area == 0) return;
  for (int y = std::min({a[1], a[3], a[5]}); y <= std::max({a[1], a[3], a[5]});
       ++y)
    for (int x = std::min({a[0], a[2], a[4]});
         x <= std::max({a[0], a[2], a[4]}); ++x)
      if (orient(a[0], a[1], a[2], a[3], x, y) * area >= 0 &&
          orient(a[2], a[3], a[4], a[5], x, y) * area >= 0 &&
          orient(a[4], a[5], a[0], a[1], x, y) * area >= 0)
        counts.add(x, y);
}

const Case& builtIn(const std::string& label) {
  static const std::vector<Case> cases = builtInCases();
  for (const Case& c : cases)
    if (c.label == label) return c;
  throw std::runtime_error("no case " + label);
}

}  // namespace

// In a case of several triangles a pixel written twice names the triangle
// whose edge it lies on and the one beside that owns it, whatever other
// triangles the case has; a circle of half its octants counts those whose
// own pixels are missing, not the axis pixels they share.
TEST(CheckRules, MessagesNameTheCulprit) {
  struct Drawn {
    Case c;
    void (*draw)(Counts&, const Case&);
    const char* message;
  };
  const auto everyEdge = [](Counts& counts, const Case& c) {
    for (const Call& call : c.calls) fillClosed(counts, call);
  };
  // The four mirror images (+-x, +-y) of the circle's points with x <= y:
  // the octants on either side of the y axis.
  const auto halfTheOctants = [](Counts& counts, const Case& c) {
    const std::vector<int>& a = c.calls.at(0).args;
    for (const Slot& slot : expectationOf(c.calls.at(0))) {
      const Point& p = slot.front();
      if (std::abs(p.x - a[0]) <= std::abs(p.y - a[1])) counts.add(p.x, p.y);
    }
  };
  const std::vector<Drawn> drawn = {
      {caseOf("triangle 0 0 10 0 0 10 + triangle 10 0 10 10 0 10 + "
              "triangle 20 20 30 20 20 30"),
       everyEdge,
       "pixel (9, 1) written twice: it lies on a right edge of "
       "triangle(0, 0, 10, 0, 0, 10), which triangle(10, 0, 10, 10, 0, 10) "
       "beside it owns"},
      // (12, 11) is a corner of the fourth and the fifth, on the edge they
      // share.
      {builtIn("triangle fan around a point"), everyEdge,
       "pixel (12, 11) written twice: it lies on a right edge of "
       "triangle(20, 20, 9, 22, 12, 11), which triangle(20, 20, 12, 11, 24, "
       "9) beside it owns"},
      {caseOf("circle 12 12 5"), halfTheOctants,
       "octant east to north-east (0 <= dy <= dx) missing (4 of the 8 "
       "octants missing)"},
  };
  for (const Drawn& d : drawn) {
    SCOPED_TRACE(describe(d.c));
    const Size size = imageFor(d.c);
    Counts counts(size.width, size.height);
    d.draw(counts, d.c);
    const Judgement j = judge(d.c, counts);
    EXPECT_FALSE(j.pass());
    EXPECT_EQ(j.message, d.message);
  }
}

TEST(CheckCases, TableCoversEveryExercise) {
  const std::vector<Case> cases = builtInCases();
  EXPECT_GE(cases.size(), 30u);
  for (const Shape shape : {Shape::line, Shape::triangle, Shape::circle})
    EXPECT_GE(std::count_if(cases.begin(), cases.end(),
                            [&](const Case& c) { return c.shape == shape; }),
              6)
        << name(shape);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Every case has its margin inside the image on every side.
    const Size size = imageFor(c);
    for (const Call& call : c.calls)
      for (const Slot& slot : expectationOf(call))
        for (const Point& p : slot) {
          EXPECT_GE(p.x, MARGIN);
          EXPECT_GE(p.y, MARGIN);
          EXPECT_LT(p.x, size.width - MARGIN);
          EXPECT_LT(p.y, size.height - MARGIN);
        }
  }
}

namespace {

// Whether a line drawn by adding up float steps, one pixel per step along
// the major axis, rounded, leaves the ideal line somewhere: it does only
// on long lines, so only long cases catch it.
bool floatStepsDrift(const Call& line) {
  const std::vector<int>& a = line.args;
  const int dx = a[2] - a[0], dy = a[3] - a[1];
  const int steps = std::max(std::abs(dx), std::abs(dy));
  const Expectation slots = expectLine(a[0], a[1], a[2], a[3]);
  float x = float(a[0]), y = float(a[1]);
  for (int i = 0; i <= steps; ++i) {
    const Point p{int(std::lround(x)), int(std::lround(y))};
    if (std::find(slots[i].begin(), slots[i].end(), p) == slots[i].end())
      return true;
    x += float(dx) / float(steps);
    y += float(dy) / float(steps);
  }
  return false;
}

}  // namespace

TEST(CheckCases, LongLinesCatchFloatDriftInEveryOctant) {
  std::set<int> caught;
  for (const Case& c : builtInCases())
    for (const Call& line : c.calls)
      if (line.shape == Shape::line && floatStepsDrift(line))
        for (int octant = 0; octant < OCTANTS; ++octant)
          if (inOctant(octant, line.args[2] - line.args[0],
                       line.args[3] - line.args[1]))
            caught.insert(octant);
  EXPECT_EQ(caught.size(), std::size_t(OCTANTS));
}

TEST(CheckCases, FileCasesAndComments) {
  const CaseFile file = parseCases(
      "# my cases\n"
      "line 2 3 40 17\n"
      "\n"
      "  triangle 0 0 30 0 0 20   # a right angle\n"
      "circle\t20 20 9\r\n",
      "mine.txt");
  ASSERT_TRUE(file.errors.empty()) << file.errors.at(0);
  ASSERT_EQ(file.cases.size(), 3u);
  EXPECT_EQ(file.cases[0].label, "mine.txt:2");
  EXPECT_EQ(describe(file.cases[0]), "line(2, 3, 40, 17)");
  EXPECT_EQ(file.cases[1].label, "mine.txt:4");
  EXPECT_EQ(describe(file.cases[1]), "triangle(0, 0, 30, 0, 0, 20)");
  EXPECT_EQ(describe(file.cases[2]), "circle(20, 20, 9)");
}

// A case is worth one point unless its line says more (or none); a name
// that only starts with a number is still a name.
TEST(CheckCases, PointsOfACase) {
  const CaseFile file = parseCases(
      "3 points, shared diagonal: triangle 0 0 9 0 0 9; triangle 9 0 9 9 0 9\n"
      "1 point, line 2 3 40 17\n"
      " 0 points , circle 20 20 9\n"
      "3 points: line 1 1 5 5\n"
      "line 2 2 6 6\n",
      "mine.txt");
  ASSERT_TRUE(file.errors.empty()) << file.errors.at(0);
  ASSERT_EQ(file.cases.size(), 5u);
  const std::vector<std::pair<std::string, unsigned>> expected = {
      {"shared diagonal", 3},
      {"mine.txt:2", 1},
      {"mine.txt:3", 0},
      {"3 points", 1},
      {"mine.txt:5", 1}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(file.cases[i].label, expected[i].first);
    EXPECT_EQ(file.cases[i].points, expected[i].second) << i;
  }
  EXPECT_EQ(
      parseCases("1001 points, line 1 1 5 5\n", "mine.txt").errors,
      std::vector<std::string>{"mine.txt:1: a case is worth 0 to 1000 points"});
}

TEST(CheckCases, BadLinesNameTheFileAndLine) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"line 1 1 2 2\nlin 2 3 40 17\n",
       "mine.txt:2: unknown primitive \"lin\""},
      {"line 2 3 40\n", "mine.txt:1: line takes 4 numbers, not 3"},
      {"circle 20 20 9 1\n", "mine.txt:1: circle takes 3 numbers, not 4"},
      {"triangle 0 0 30 0 0 2x\n", "mine.txt:1: \"2x\" is not a whole number"},
      {"line 1.5 0 3 3\n", "mine.txt:1: \"1.5\" is not a whole number"},
      {"line -1 0 3 3\n", "mine.txt:1: -1 is out of range (0 to 2000)"},
      {"line 0 0 2001 3\n", "mine.txt:1: 2001 is out of range (0 to 2000)"},
      {"line 0 0 99999999999999999999 3\n",
       "mine.txt:1: \"99999999999999999999\" is not a whole number"},
      {"circle 5 20 9\n",
       "mine.txt:1: circle(5, 20, 9) reaches below 0 (the image starts at 0)"},
      {"# nothing\n\n", "mine.txt: no cases"},
      {"", "mine.txt: no cases"},
      // Control characters, anywhere but a tab or the \r of "\r\n".
      {std::string("line 2\0junk 3 40 17\n", 20),
       "mine.txt:1: control character \\x00 at column 7"},
      {"line 1 1 5 5\ncircle 9 9 3 \x1b[2J\n",
       "mine.txt:2: control character \\x1b at column 14"},
      {"# a bell \a\nline 1 1 5 5\n",
       "mine.txt:1: control character \\x07 at column 10"},
      {"line 1 1 5 5\x7f\n",
       "mine.txt:1: control character \\x7f at column 13"},
      {"line 1 1\r 5 5\n", "mine.txt:1: control character \\x0d at column 9"},
      {"line 1 1 5 5 \xc2\x9b"
       "2J\n",
       "mine.txt:1: control character \\xc2\\x9b at column 14"},
  };
  for (const auto& [text, error] : cases) {
    const CaseFile file = parseCases(text, "mine.txt");
    EXPECT_EQ(file.errors, std::vector<std::string>{error}) << text;
    EXPECT_TRUE(file.cases.empty()) << text;
  }
  // The file's name is printed with its control characters escaped.
  EXPECT_EQ(
      parseCases("lin 1\n", "a\x1b[31m.txt").errors,
      std::vector<std::string>{"a\\x1b[31m.txt:1: unknown primitive \"lin\""});
  EXPECT_EQ(parseCases("line 1 1 5 5\n", "a\tb").cases.at(0).label,
            "a\\x09b:1");
  // UTF-8 text is left as it is.
  EXPECT_EQ(
      parseCases("# caf\xc3\xa9 \xe2\x82\xac\nlin 1\n", "\xc3\xa9.txt").errors,
      std::vector<std::string>{"\xc3\xa9.txt:2: unknown primitive \"lin\""});
}

// What the checker prints of a call reads back as the call, as dotloom
// --case takes it; anything else says what is wrong with it.
TEST(CheckCases, ACallReadsAsDescribed) {
  for (const Case& c : builtInCases())
    for (const Call& call : c.calls) {
      Call read{Shape::circle, {}};
      EXPECT_EQ(parseCall(describe(call), read), "") << describe(call);
      EXPECT_EQ(read.shape, call.shape);
      EXPECT_EQ(read.args, call.args);
    }
  const std::vector<std::pair<std::string, std::string>> texts = {
      {" triangle(10,10, 24,24 ,10,24) ", ""},
      {"circle 12 12 5", ""},
      {"line(10, 10, 13)", "line takes 4 numbers, not 3"},
      {"line(10, 10, 13, 19", "\"line(10, 10, 13, 19\" does not end in \")\""},
      {"square(1, 2)", "unknown primitive \"square\""},
      {"line(-1, 0, 3, 3)", "-1 is out of range (0 to 2000)"},
      {"line(1, 0x10, 3, 3)", "\"0x10\" is not a whole number"},
      {"", "an empty call (one \";\" too many?)"},
  };
  for (const auto& [text, error] : texts) {
    Call read{Shape::line, {}};
    EXPECT_EQ(parseCall(text, read), error) << text;
  }
}

TEST(CheckCases, NamedAndGroupedCases) {
  const CaseFile file = parseCases(
      "shared diagonal: triangle 0 0 20 0 0 20; triangle 20 0 20 20 0 20\n"
      "line 1 1 9 3 ; line 9 3 1 1  # both ways\n"
      "  r 3 :circle 5 5 3\n",
      "mine.txt");
  ASSERT_TRUE(file.errors.empty()) << file.errors.at(0);
  ASSERT_EQ(file.cases.size(), 3u);
  const Case& pair = file.cases[0];
  EXPECT_EQ(pair.label, "shared diagonal");
  EXPECT_EQ(pair.origin, "mine.txt:1");
  EXPECT_EQ(pair.shape, Shape::triangle);
  EXPECT_EQ(describe(pair),
            "triangle(0, 0, 20, 0, 0, 20) + triangle(20, 0, 20, 20, 0, 20)");
  EXPECT_EQ(file.cases[1].label, "mine.txt:2");
  EXPECT_EQ(file.cases[1].calls.size(), 2u);
  EXPECT_EQ(file.cases[2].label, "r 3");
  EXPECT_EQ(describe(file.cases[2]), "circle(5, 5, 3)");
}

// Every bad line is reported, each with its own line number, and no case
// of the file is kept.
TEST(CheckCases, EveryBadLineIsReported) {
  std::string calls;
  for (std::size_t i = 0; i <= MAX_CALLS; ++i) calls += "line 0 0 1 1;";
  const CaseFile file = parseCases(
      "line 1 1 2 2\n"
      "lin 2 3 40 17\n"
      "mixed: line 0 0 5 5; circle 9 9 3\n"
      ": line 0 0 5 5\n"
      "pair: triangle 0 0 9 0 0 9;\n"
      "pair: line 0 0 5 5\n"
      "line 0 0 5 5 ;; line 1 1 2 2\n"
      "many: " +
          calls +
          "\n"
          "ok: circle 9 9 3\n",
      "mine.txt");
  const std::vector<std::string> expected = {
      "mine.txt:2: unknown primitive \"lin\"",
      "mine.txt:3: a case draws one primitive, not line and circle",
      "mine.txt:4: the name before \":\" is empty",
      "mine.txt:5: an empty call (one \";\" too many?)",
      "mine.txt:6: the name \"pair\" is also on line 5",
      "mine.txt:7: an empty call (one \";\" too many?)",
      "mine.txt:8: more than 64 calls in one case",
  };
  EXPECT_EQ(file.errors, expected);
  EXPECT_TRUE(file.cases.empty());
}

namespace {

// Sanitized children run without the address-space limit, so only a
// plain build tries a primitive that allocates without end.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool MEMORY_LIMITED = false;
#elif defined(__has_feature)
constexpr bool MEMORY_LIMITED = !__has_feature(address_sanitizer);
#else
constexpr bool MEMORY_LIMITED = true;
#endif
constexpr bool SANITIZED = !MEMORY_LIMITED;
// How a sanitized build reports an access to the image's canaries.
const char* const POISONED = "AddressSanitizer: use-after-poison on address ";

const Case LINE{"line test", Shape::line, {call("line 10 10 13 19")}};

}  // namespace

TEST(CheckRunner, ChildProcessOutcomes) {
  using std::chrono::milliseconds;
  struct Fixture {
    const char* what;
    Draw draw;
    std::string failure;
    bool onlyItsStart = false;
  };
  std::vector<Fixture> fixtures = {
      {"returns", drawExpected, ""},
      {"loops",
       [](Image&, const Call&) {
         for (volatile unsigned i = 0;; i = i + 1) {
         }
       },
       "timed out"},
      {"leaves the image",
       [](Image& image, const Call&) {
         image.put(12, image.height(), {0, 0, 0, 255});
       },
       "check failed: y < height() (x 12, y 24, image 18 x 24)"},
      {"crashes", [](Image&, const Call&) { ::raise(SIGSEGV); },
       "crashed: signal 11"},
      {"throws",
       [](Image&, const Call&) { throw std::runtime_error("no octant"); },
       "threw no octant"},
      {"exits", [](Image&, const Call&) { std::_Exit(7); },
       "exited with status 7"},
      // Through the pixel array, around the 18 x 24 pixels, and then the
      // right line: the canaries tell, or in a sanitized build the
      // sanitizer, at the write.
      {"writes before the image",
       [](Image& image, const Call& call) {
         const_cast<rgba8*>(image.data())[-3] = {0, 0, 0, 255};
         drawExpected(image, call);
       },
       SANITIZED ? POISONED
                 : "wrote outside the image through its pixel array: index "
                   "-3 (its pixels are 0 to 431)",
       SANITIZED},
      {"writes a byte past the image",
       [](Image& image, const Call& call) {
         drawExpected(image, call);
         const_cast<unsigned char*>(reinterpret_cast<const unsigned char*>(
             image.data()))[432 * 4 + 5] = 0;
       },
       SANITIZED ? POISONED
                 : "wrote outside the image through its pixel array: index "
                   "433 (its pixels are 0 to 431)",
       SANITIZED},
      // A sanitizer's report, as a sanitized build prints it.
      {"an AddressSanitizer report",
       [](Image&, const Call&) {
         std::fputs(
             "================================================================="
             "\n"
             "==4242==ERROR: AddressSanitizer: heap-buffer-overflow on address "
             "0x6020000000f0 at pc 0x55d1 bp 0x7ffc sp 0x7ffc\n"
             "WRITE of size 4 at 0x6020000000f0 thread T0\n"
             "    #0 0x55d1 in Pen::line(int, int) common/rasterizer2d.cpp:42\n"
             "    #1 0x55d2 in main\n",
             stderr);
         std::_Exit(1);
       },
       "AddressSanitizer: heap-buffer-overflow on address 0x6020000000f0 "
       "(WRITE of size 4) in Pen::line(int, int) common/rasterizer2d.cpp:42"},
      {"a runtime error, recovered from",
       [](Image& image, const Call& call) {
         std::fputs(
             "common/rasterizer2d.cpp:12:9: runtime error: signed integer "
             "overflow: 2147483647 + 1 cannot be represented in type 'int'\n",
             stderr);
         drawExpected(image, call);
       },
       "common/rasterizer2d.cpp:12:9: runtime error: signed integer overflow: "
       "2147483647 + 1 cannot be represented in type 'int'"},
  };
  // And what a sanitized build finds itself, outside the image's canaries.
  if (SANITIZED)
    fixtures.push_back({"overflows a heap block",
                        [](Image&, const Call&) {
                          auto block = std::make_unique<int[]>(4);
                          volatile int four = 4;
                          block[four] = 1;
                        },
                        "AddressSanitizer: heap-buffer-overflow", true});
  if (MEMORY_LIMITED)
    fixtures.push_back({"allocates without end",
                        [](Image&, const Call&) {
                          static void* volatile kept;
                          for (;;) {
                            kept = std::malloc(std::size_t(1) << 26);
                            if (!kept) throw std::bad_alloc();
                          }
                        },
                        "threw std::bad_alloc"});
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.what);
    const auto start = std::chrono::steady_clock::now();
    const Summary summary = runCase(LINE, f.draw, milliseconds(300));
    if (f.onlyItsStart)
      EXPECT_EQ(summary.failure.rfind(f.failure, 0), 0u) << summary.failure;
    else
      EXPECT_EQ(summary.failure, f.failure);
    EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(5000));
    if (f.failure.empty())
      EXPECT_TRUE(Verdict({LINE, summary}).pass()) << summary.message;
    else  // the expected picture still comes back, for the report
      EXPECT_EQ(std::count(summary.picture.expected.begin(),
                           summary.picture.expected.end(), 1),
                10);
  }
}

namespace {

// Writes pixel (x, y) the way the rasterizer's primitives do, so that the
// record hears of it: as a rectangle of one pixel.
void write(Image& image, int x, int y) {
  Rasterizer2D(image).rectangle(x, y, x, y);
}

// The pair of halves of a square, and a drawing of it that writes the
// shared diagonal with both triangles.
const Case PAIR =
    caseOf("triangle 10 10 14 10 14 14 + triangle 10 10 14 14 10 14");
void drawWithTheDiagonal(Image& image, const Call& call) {
  for (const Slot& slot : expectationOf(call))
    write(image, slot[0].x, slot[0].y);
  for (int i = 11; i <= 13; ++i)
    if (call.args[3] == 14) write(image, i, i);  // the upper half
}

}  // namespace

// The calls of a case are drawn on one image, and each pixel counted as
// often as the rasterizer wrote it, a span once per pixel.
TEST(CheckDrawing, WritesAreCountedOnOnePicture) {
  std::string failure;
  const Counts twice = drawCounted(PAIR, drawWithTheDiagonal, failure);
  EXPECT_EQ(failure, "");
  EXPECT_EQ(twice(12, 12), 2);
  EXPECT_EQ(twice(11, 12), 1);
  EXPECT_EQ(twice(10, 10), 0);

  const Case line = caseOf("line 2 2 6 4");
  const Counts spans = drawCounted(
      line,
      [](Image& image, const Call&) {
        Rasterizer2D rast(image);
        rast.rectangle(2, 2, 6, 4);
        rast.rectangle(4, 3, 5, 3);
      },
      failure);
  EXPECT_EQ(spans(2, 2), 1);
  EXPECT_EQ(spans(4, 3), 2);
  EXPECT_EQ(spans(6, 3), 1);
  EXPECT_EQ(spans(7, 3), 0);

  // Writes the record does not hear of count once, if they leave a trace.
  const Counts unheard = drawCounted(
      line,
      [](Image& image, const Call&) {
        image.put(2, 2, {0, 0, 0, 255});
        image.put(2, 2, {0, 0, 0, 255});
        const_cast<rgba8*>(image.data())[3 * image.width() + 4] = {255, 0, 255,
                                                                   255};
        image.put(5, 5, {255, 255, 255, 255});
      },
      failure);
  EXPECT_EQ(unheard(2, 2), 1);
  EXPECT_EQ(unheard(4, 3), 1);
  EXPECT_EQ(unheard(5, 5), 0);
  EXPECT_EQ(failure, "");
}

// A call that makes more writes than a record holds is not judged on the
// part of them that was kept.
TEST(CheckDrawing, TooManyWritesToJudge) {
  const Case line = caseOf("line 2 2 6 4");
  const Summary summary = drawAndJudge(line, [](Image& image, const Call&) {
    WriteRecord* record = Rasterizer2D::activeRecord();
    ASSERT_NE(record, nullptr);
    // Pixels that no entry of the record can take together.
    for (std::size_t i = 0; i <= WriteRecord::MAX_WRITES; ++i)
      record->write(image, 2 + unsigned(i % 2), 2 + unsigned(i % 2),
                    2 + unsigned(i % 2), {0, 0, 0, 255});
  });
  EXPECT_EQ(summary.failure,
            "too many writes to judge: line(2, 2, 6, 4) made more than the "
            "record holds (" +
                std::to_string(WriteRecord::MAX_WRITES) + " entries)");
  EXPECT_FALSE(Verdict({line, summary}).pass());
}

// A pixel written by both triangles of a pair is "written twice", in its
// counts, its first pixels and its message, and in the child process too.
TEST(CheckRunner, CallsDrawnTogether) {
  EXPECT_TRUE(Verdict({PAIR, runCase(PAIR, drawExpected)}).pass());
  const Summary s = runCase(PAIR, drawWithTheDiagonal);
  EXPECT_EQ(s.failure, "");
  EXPECT_FALSE(Verdict({PAIR, s}).pass());
  EXPECT_EQ(s.missing, 0u);
  EXPECT_EQ(s.extra, 0u);
  EXPECT_EQ(s.twice, 3u);
  EXPECT_EQ(s.firstTwice, (std::vector<Point>{{11, 11}, {12, 12}, {13, 13}}));
  EXPECT_EQ(s.message,
            "pixel (11, 11) written twice: it lies on a right edge of "
            "triangle(10, 10, 14, 14, 10, 14), which triangle(10, 10, 14, 10, "
            "14, 14) beside it owns");
}

TEST(CheckProgram, ExitStatusAndReport) {
  const Checked pass = checkWith({}, drawExpected);
  EXPECT_EQ(pass.status, 0) << pass.out << pass.err;
  EXPECT_NE(pass.out.find("PASS line octant 2: line(10, 10, 13, 19)\n"),
            std::string::npos)
      << pass.out;
  const std::size_t total = builtInCases().size();
  EXPECT_NE(pass.out.find(std::to_string(total) + " passed, 0 failed\n"),
            std::string::npos);

  const Checked fail = checkWith({"line", "circle"}, drawAllButTheEnd);
  EXPECT_EQ(fail.status, 1);
  EXPECT_EQ(fail.out.find("triangle"), std::string::npos) << "only the chosen";
  EXPECT_NE(fail.out.find("PASS circle r = 5"), std::string::npos);
  // The end point (13, 19) is missing: it shows as '?' on the top case row,
  // and the message says which rule that breaks.
  const std::string octant2 =
      "FAIL line octant 2: line(10, 10, 13, 19)\n"
      "  end point (13, 19) not written\n"
      "  1 missing, 0 extra (# right, ? missing, ! extra, 2 written twice)\n"
      "     y  expected      actual\n"
      "    23  ............  ............\n"
      "    22  ............  ............\n"
      "    21  ............  ............\n"
      "    20  ............  ............\n"
      "    19  .......#....  .......?....\n"
      "    18  .......#....  .......#....\n";
  EXPECT_NE(fail.out.find(octant2), std::string::npos) << fail.out;
  const std::string labels =
      "     6  ............  ............\n"
      "            |    |        |    |\n"
      "     x      10   15       10   15\n"
      "  missing: (13, 19)\n"
      "  in the window: dotloom --case \"line(10, 10, 13, 19)\"\n"
      "FAIL line octant 3";
  EXPECT_NE(fail.out.find(labels), std::string::npos) << fail.out;

  // A circle may write a pixel twice: it passes, with a note.
  const Checked twice = checkWith({"circle"}, [](Image& image, const Call& c) {
    drawExpected(image, c);
    const Slot top = expectationOf(c).back();
    write(image, top[0].x, top[0].y);
    write(image, top[0].x, top[0].y);
  });
  EXPECT_EQ(twice.status, 0) << twice.out;
  EXPECT_NE(twice.out.find("PASS circle r = 5: circle(12, 12, 5)\n"
                           "  note: 1 pixel written twice (allowed for lines "
                           "and circles)\nPASS"),
            std::string::npos)
      << twice.out;
}

// What a primitive throws and what a child writes to stderr before it
// ends reach the terminal with their control characters as text: a
// learner's program cannot clear the screen or retitle the window.
TEST(CheckProgram, TextReportShowsControlCharactersAsText) {
  const std::string escapes =
      "\x1b[2J\x1b]0;owned\x07\xc2\x9b"
      "2J";
  const std::string shown = "\\x1b[2J\\x1b]0;owned\\x07\\xc2\\x9b2J";
  const struct {
    const char* what;
    Draw draw;
    std::string line;
  } cases[] = {
      {"throws",
       [&](Image&, const Call&) { throw std::runtime_error(escapes); },
       "  threw " + shown + "\n"},
      {"fails a check",
       [&](Image&, const Call&) {
         std::fprintf(stderr, "x.cpp:1: check failed: %s\n", escapes.c_str());
         std::abort();
       },
       "  check failed: " + shown + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Checked run = checkWith({"circle"}, c.draw);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find(c.line), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find_first_of("\x1b\x07"), std::string::npos);
    EXPECT_EQ(run.out.find("\xc2\x9b"), std::string::npos);
  }
}

TEST(CheckProgram, UsageAndFileErrors) {
  EXPECT_EQ(checkWith({"--help"}, drawExpected).status, 0);
  const Checked control = checkWith({"--bo\x1bgus"}, drawExpected);
  EXPECT_EQ(control.status, 2);
  EXPECT_EQ(control.err.rfind(
                "dotloom-check: unknown argument \"--bo\\x1bgus\"\n", 0),
            0u)
      << control.err;
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"lines"},
                                             {"--cases"},
                                             {"--out"},
                                             {"--bogus"},
                                             {"--cases", "/nonexistent/x.txt"},
                                             {"--cases", "/"}}) {
    const Checked run = checkWith(args, drawExpected);
    EXPECT_EQ(run.status, 2) << args[0];
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err, "");
  }
  const std::string dir = scratch("dotloom_check_files");
  std::filesystem::create_directories(dir);
  const std::string bad = dir + "/mine.txt";
  std::ofstream(bad) << "line 1 1 5 5\nlin 2 3 40 17\n";
  const Checked run = checkWith({"--cases", bad}, drawExpected);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, bad + ":2: unknown primitive \"lin\"\n");
  EXPECT_EQ(run.out, "") << "no case runs from a malformed file";

  const std::string good = dir + "/good.txt";
  std::ofstream(good) << "circle 20 20 9\nline 0 0 3 1\n";
  const Checked mine = checkWith({"--cases", good, "line"}, drawAllButTheEnd);
  EXPECT_EQ(mine.status, 1);
  EXPECT_EQ(mine.out.find("circle"), std::string::npos);
  EXPECT_NE(mine.out.find("FAIL " + good + ":2: line(0, 0, 3, 1)\n"),
            std::string::npos)
      << mine.out;
  std::filesystem::remove_all(dir);
}

TEST(CheckProgram, OutWritesPicturesOfEachFailedCase) {
  const std::string dir = scratch("dotloom_check_out");
  std::filesystem::remove_all(dir);
  const Checked run = checkWith({"line", "--out", dir}, drawAllButTheEnd);
  EXPECT_EQ(run.status, 1);
  std::ifstream index(dir + "/index.html");
  std::stringstream page;
  page << index.rdbuf();
  EXPECT_NE(page.str().find("line octant 2: line(10, 10, 13, 19)"),
            std::string::npos);
  EXPECT_NE(page.str().find("line-octant-2-difference.png"), std::string::npos);
  EXPECT_NE(page.str().find("<code>dotloom --case &quot;line(10, 10, 13, "
                            "19)&quot;</code>"),
            std::string::npos)
      << page.str();
  // Octant 2: 4 + 10 columns and rows around its 4 x 10 pixels,
  // 8 x 8 pixels each, the highest row on top.
  const Image expected = Image::load(
      filesystem::path((dir + "/line-octant-2-expected.png").c_str()));
  EXPECT_EQ(expected.width(), 8u * 12u);
  EXPECT_EQ(expected.height(), 8u * 18u);
  const auto at = [&](const Image& image, int column, int row) {
    return image.data()[unsigned(column * 8 + 3) +
                        unsigned(row * 8 + 3) * image.width()];
  };
  // (13, 19) is column 7 from x 6, row 4 from y 23.
  EXPECT_EQ(at(expected, 7, 4).r, 0);
  EXPECT_EQ(at(expected, 7, 3).r, 255);
  const Image difference = Image::load(
      filesystem::path((dir + "/line-octant-2-difference.png").c_str()));
  const rgba8 missing = at(difference, 7, 4);
  EXPECT_TRUE(missing.b > 200 && missing.r < 100) << "blue: missing";
  EXPECT_EQ(at(difference, 4, 13).r, 0) << "(10, 10) right";
  EXPECT_TRUE(std::filesystem::exists(dir + "/line-octant-1-actual.png"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/line-zero-length-expected.png"))
      << "zero length passed";

  // Written twice has a colour of its own: (12, 12) of a triangle that
  // writes its diagonal twice is column 6 from x 6, row 6 from y 18.
  const std::string lower = dir + "/lower.txt";
  std::ofstream(lower) << "triangle 10 10 14 10 14 14\n";
  const Checked twice = checkWith({"--cases", lower, "--out", dir + "/pair"},
                                  [](Image& image, const Call& c) {
                                    drawExpected(image, c);
                                    for (int i = 11; i <= 13; ++i)
                                      for (int n = 0; n < 2; ++n)
                                        write(image, i, i);
                                  });
  EXPECT_EQ(twice.status, 1) << twice.out;
  const std::string named = safeStem(lower + ":1") + "-difference.png";
  const Image colours =
      Image::load(filesystem::path((dir + "/pair/" + named).c_str()));
  const rgba8 orange = at(colours, 6, 6);
  EXPECT_TRUE(orange.r > 200 && orange.g > 100 && orange.b < 100)
      << int(orange.r) << " " << int(orange.g) << " " << int(orange.b);
  std::ifstream pairIndex(dir + "/pair/index.html");
  std::stringstream pairPage;
  pairPage << pairIndex.rdbuf();
  EXPECT_NE(pairPage.str().find("orange written twice"), std::string::npos);
  std::filesystem::remove_all(dir);
}

// A report that cannot be written, as to a full disk, is an error, whatever
// the cases gave.
TEST(CheckProgram, UnwrittenReportIsAnError) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--help"}, {"circle"}}) {
    std::ostream lost(nullptr);  // every write fails
    std::ostringstream err;
    EXPECT_EQ(runChecker(args, drawExpected, lost, err), 2) << args[0];
    EXPECT_EQ(err.str(), "dotloom-check: unable to write the report\n");
  }
}

// --out writes a case's pictures as soon as it is judged, and keeps
// none: the second case finds the first one's picture in the folder.
TEST(CheckProgram, OutWritesPicturesAsCasesAreJudged) {
  const std::string dir = scratch("dotloom_check_as_judged");
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string file = dir + "/two.txt";
  std::ofstream(file) << "line 1 1 5 5\nline 1 1 5 5\n";
  const std::string pictures = dir + "/pictures";
  const Checked run =
      checkWith({"--cases", file, "--out", pictures}, [&](Image&, const Call&) {
        std::size_t written = 0;
        if (std::filesystem::exists(pictures))
          for (const auto& entry :
               std::filesystem::directory_iterator(pictures))
            written += entry.path().string().find("-expected.png") !=
                       std::string::npos;
        if (written == 0) throw std::runtime_error("no picture yet");
      });
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.out.find("two.txt:1: line(1, 1, 5, 5)\n  threw no picture "
                         "yet\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("two.txt:2: line(1, 1, 5, 5)\n  start point (1, 1) "
                         "not written\n"),
            std::string::npos)
      << run.out;
  std::filesystem::remove_all(dir);
}

// The files in DIR are the checker's own: an earlier one is replaced, but
// a link there is never written through and a FIFO never opened (which
// would wait for a reader for ever); the checker stops with status 2.
TEST(CheckProgram, OutReplacesOnlyRegularFiles) {
  namespace fs = std::filesystem;
  const std::string base = scratch("dotloom_check_special");
  const std::string outside = base + "/outside";
  for (const char* name : {"index.html", "line-octant-2-expected.png"}) {
    for (const char* kind : {"file", "link", "fifo", "folder"}) {
      SCOPED_TRACE(std::string(kind) + " at " + name);
      // A folder of its own each time, with nothing of the runs before.
      const std::string dir = base + "/" + kind + "-at-" + name;
      fs::create_directories(dir);
      std::ofstream(outside) << "keep";
      const std::string path = dir + "/" + name;
      if (kind == std::string("file")) std::ofstream(path) << "old";
      if (kind == std::string("link")) fs::create_symlink(outside, path);
      if (kind == std::string("fifo")) {
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
      }
      if (kind == std::string("folder")) fs::create_directory(path);
      ::alarm(60);  // a hang ends the test instead of the test run
      const Checked run = checkWith({"line", "--out", dir}, drawAllButTheEnd);
      ::alarm(0);
      if (kind == std::string("file")) {
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_TRUE(fs::is_regular_file(dir + "/index.html"));
        EXPECT_GT(fs::file_size(path), 3u);
      } else {
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "dotloom-check: unable to write " + path +
                               ": not a regular file\n");
      }
      std::ifstream kept(outside);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep");
      EXPECT_EQ(fs::is_symlink(path), kind == std::string("link"));
      EXPECT_EQ(fs::is_fifo(path), kind == std::string("fifo"));
    }
  }
  fs::remove_all(base);
}

// Runs the line cases with --out DIR under a file size limit of 128
// bytes, and exits with the checker's status.
[[noreturn]] void checkUnderFileSizeLimit(const std::string& dir) {
  struct rlimit limit = {128, 128};
  ::setrlimit(RLIMIT_FSIZE, &limit);
  const Checked run = checkWith({"line", "--out", dir}, drawAllButTheEnd);
  std::fprintf(stderr, "%s", run.err.c_str());
  std::exit(run.status);
}

// Past a file size limit the pictures cannot be written: an error naming
// the file, not the end of the program by SIGXFSZ.
TEST(CheckProgramDeathTest, FileSizeLimitIsAnError) {
  const std::string dir = scratch("dotloom_check_limit");
  std::filesystem::remove_all(dir);
  EXPECT_EXIT(checkUnderFileSizeLimit(dir), testing::ExitedWithCode(2),
              "dotloom-check: unable to (save|write) ");
  std::filesystem::remove_all(dir);
}

namespace {

// A triangle filled as its bounding box, a span per row, as the shipped
// starting point does.
void drawBox(Image& image, const Call& call) {
  const std::vector<int>& a = call.args;
  Rasterizer2D(image).rectangle(
      std::min({a[0], a[2], a[4]}), std::min({a[1], a[3], a[5]}),
      std::max({a[0], a[2], a[4]}), std::max({a[1], a[3], a[5]}));
}

// Runs the cases of `file` with the checker's address space limited to
// `bytes`, and exits with its status and its last line on stderr.
[[noreturn]] void checkWithAddressSpace(rlim_t bytes, const std::string& file) {
  struct rlimit limit = {bytes, bytes};
  ::setrlimit(RLIMIT_AS, &limit);
  std::ostringstream out, err;
  const int status = runChecker({"--cases", file}, drawBox, out, err);
  const std::string text = out.str();
  std::fprintf(stderr, "%s%s", err.str().c_str(),
               text.substr(text.rfind('\n', text.size() - 2) + 1).c_str());
  std::exit(status);
}

}  // namespace

// The checker keeps only a summary of each judged case: a dozen failed
// cases of 2000 x 2000 pixels fit in 1 GiB, where each kept about 80 MB
// before and the judging itself took hundreds more.
TEST(CheckProgramDeathTest, LargeFailedCasesKeepLittleMemory) {
  if (!MEMORY_LIMITED) GTEST_SKIP() << "sanitizers need the address space";
  const std::string file = scratch("dotloom_check_large.txt");
  std::ofstream cases(file);
  for (int i = 0; i < 12; ++i) cases << "triangle 0 0 2000 0 0 2000\n";
  cases.close();
  EXPECT_EXIT(checkWithAddressSpace(rlim_t(1) << 30, file),
              testing::ExitedWithCode(1), "^0 passed, 12 failed\n$");
  std::filesystem::remove(file);
}

// A large case prints its counts, message and first pixels, not a picture;
// its summary stays small.
TEST(CheckProgram, LargeCaseListsItsFirstPixels) {
  const Case big = caseOf("triangle 0 0 2000 0 0 2000");
  const Summary s = drawAndJudge(big, drawBox);
  EXPECT_EQ(s.extra, 2005001u);
  EXPECT_EQ(s.firstExtra.size(), Summary::FIRST);
  EXPECT_EQ(s.picture.scale, 4);
  EXPECT_LE(encode(s).size(), MAX_ENCODED);
  std::ostringstream out;
  report(out, {big, s});
  EXPECT_EQ(out.str(),
            "FAIL fixture: triangle(0, 0, 2000, 0, 0, 2000)\n"
            "  pixel (2000, 1) lies outside the triangle\n"
            "  0 missing, 2005001 extra, 0 written twice (# right, ? missing, "
            "! extra, 2 written twice)\n"
            "  (2005 x 2005 pixels: too large to print; --out DIR draws "
            "them)\n"
            "  extra: (0, 0), (1, 0), (2, 0), (3, 0), (4, 0), (5, 0), (6, 0), "
            "(7, 0), (8, 0), (9, 0) and 2004991 more\n"
            "  in the window: dotloom --case \"triangle(0, 0, 2000, 0, 0, "
            "2000)\"\n");
}

// The parent takes from the child's pipe only what decodes as a summary.
TEST(CheckSummary, DecodesOnlyWholeSummaries) {
  const Summary s = drawAndJudge(PAIR, drawWithTheDiagonal);
  const std::string bytes = encode(s);
  Summary back;
  ASSERT_TRUE(decode(bytes, back));
  EXPECT_EQ(back.twice, s.twice);
  EXPECT_EQ(back.firstTwice, s.firstTwice);
  EXPECT_EQ(back.message, s.message);
  EXPECT_EQ(back.picture.actual, s.picture.actual);
  EXPECT_EQ(back.picture.expected, s.picture.expected);
  for (std::size_t size = 0; size < bytes.size(); ++size)
    EXPECT_FALSE(decode(bytes.substr(0, size), back)) << size;
  EXPECT_FALSE(decode(bytes + '\0', back));
  std::string badMark = bytes;
  badMark.back() = char(9);
  EXPECT_FALSE(decode(badMark, back));
  // After the failure's length and three counts: more first pixels than
  // a summary keeps.
  std::string longList = bytes;
  longList[32] = char(Summary::FIRST + 1);
  EXPECT_FALSE(decode(longList, back));
  EXPECT_FALSE(decode(std::string(64, '\xff'), back));
}

// A case that does not return gets its expected picture worked out again
// by the checker, but only up to a size: five calls of 2000 x 2000 pixels
// come back with none, and are reported and listed without one.
TEST(CheckSummary, NoPictureRedrawnBeyondItsSize) {
  Case five = caseOf("triangle 0 0 2000 0 0 2000");
  five.calls.resize(5, five.calls[0]);
  const auto loops = [](Image&, const Call&) {
    for (volatile unsigned i = 0;; i = i + 1) {
    }
  };
  const Summary s = runCase(five, loops, std::chrono::milliseconds(300));
  EXPECT_EQ(s.failure, "timed out");
  EXPECT_EQ(s.picture.width, 0);
  EXPECT_TRUE(s.picture.expected.empty());
  const Summary four =
      unjudged({"four", Shape::triangle, std::vector<Call>(4, five.calls[0])},
               "timed out");
  EXPECT_EQ(four.picture.scale, 4);

  std::ostringstream out;
  report(out, {five, s});
  EXPECT_EQ(out.str(), "FAIL fixture: " + describe(five) + "\n  timed out\n");
  const std::string dir = scratch("dotloom_check_redrawn");
  std::string error;
  std::vector<Verdict> verdicts = {{five, s}};
  EXPECT_TRUE(writePictures(dir, verdicts, error)) << error;
  std::ifstream index(dir + "/index.html");
  std::stringstream page;
  page << index.rdbuf();
  EXPECT_NE(page.str().find("timed out (too large to draw again)"),
            std::string::npos)
      << page.str();
  EXPECT_FALSE(std::filesystem::exists(dir + "/01-expected.png"));
  std::filesystem::remove_all(dir);

  // Nor does a summary of a picture with no width but some height decode.
  Summary flat = s;
  flat.picture.height = 3;
  Summary back;
  EXPECT_FALSE(decode(encode(flat), back));
  EXPECT_TRUE(decode(encode(s), back));
}

// A learner's message reaches index.html as text a browser shows: markup
// escaped, a control byte as \xNN and a byte that is not UTF-8 as U+FFFD.
TEST(CheckSummary, IndexShowsMessagesAsText) {
  const Case c = caseOf("line 0 0 3 0");
  Summary s = unjudged(c, "crashed: <b>\x1b[2J\xff</b>");
  s.picture.width = 0;
  std::vector<Verdict> verdicts = {{c, s}};
  const std::string dir = scratch("dotloom_check_index_text");
  std::string error;
  ASSERT_TRUE(writePictures(dir, verdicts, error)) << error;
  std::ifstream index(dir + "/index.html");
  std::stringstream page;
  page << index.rdbuf();
  EXPECT_NE(
      page.str().find("<p>crashed: &lt;b&gt;\\x1b[2J\xEF\xBF\xBD&lt;/b&gt;"
                      " (too large to draw again)</p>"),
      std::string::npos)
      << page.str();
  std::filesystem::remove_all(dir);
}
