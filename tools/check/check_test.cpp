// The checker judged on hand-made pictures (never on a solution of the
// exercises), its case file, its child processes and its exit status.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "external/filesystem/path.h"
#include "tools/check/check_fixtures.h"
#include "tools/check/report.h"

using namespace check;

namespace {

// Rows top first; '#' is a written pixel, row 0 the last one.
std::vector<Point> pixels(const std::vector<std::string>& rows) {
  std::vector<Point> points;
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t x = 0; x < rows[r].size(); ++x)
      if (rows[r][x] == '#')
        points.push_back({int(x), int(rows.size() - 1 - r)});
  return points;
}

// A call as a line of a case file, "line 0 0 4 2".
Call call(const std::string& line) {
  const CaseFile file = parseCases(line, "fixture");
  EXPECT_TRUE(file.errors.empty()) << file.errors.at(0);
  return file.cases.at(0).calls.at(0);
}

struct Fixture {
  const char* what;
  const char* call;
  std::vector<std::string> rows;
  bool pass;
};

void judgeAll(const std::vector<Fixture>& fixtures) {
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(std::string(f.what) + ": " + f.call);
    const Judgement j = judge(expectationOf(call(f.call)), pixels(f.rows));
    EXPECT_EQ(j.pass(), f.pass)
        << j.missing.size() << " missing, " << j.extra.size() << " extra";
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

// The two halves of a square share its diagonal; together they write
// every pixel of the square once, the diagonal going to one of them.
TEST(CheckRules, TrianglesSharingAnEdgeSplitItsPixels) {
  const char* const lower = "triangle 0 0 4 0 4 4";
  const char* const upper = "triangle 0 0 4 4 0 4";
  const std::vector<std::string> lowerRows = {
      ".....", "...#.", "..##.", ".###.", ".....",
  };
  const std::vector<std::string> upperRows = {
      "####.", "###..", "##...", "#....", ".....",
  };
  const std::vector<Fixture> fixtures = {
      {"lower half", lower, lowerRows, true},
      {"upper half", upper, upperRows, true},
      {"upper half with the diagonal",
       upper,
       {"####.", "####.", "###..", "##...", "....."},
       false},
  };
  judgeAll(fixtures);
  std::vector<Point> both = pixels(lowerRows), square;
  const std::vector<Point> other = pixels(upperRows);
  both.insert(both.end(), other.begin(), other.end());
  std::sort(both.begin(), both.end());
  for (int y = 1; y <= 4; ++y)
    for (int x = 0; x <= 3; ++x) square.push_back({x, y});
  std::sort(square.begin(), square.end());
  EXPECT_EQ(both, square) << "each pixel of the square once";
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

TEST(CheckCases, FileCasesAndComments) {
  const CaseFile file = parseCases(
      "# my cases\n"
      "line 2 3 40 17\n"
      "\n"
      "  triangle 0 0 30 0 0 20   # a right angle\n"
      "circle\t20 20 9\n",
      "mine.txt");
  ASSERT_TRUE(file.errors.empty()) << file.errors.at(0);
  ASSERT_EQ(file.cases.size(), 3u);
  EXPECT_EQ(file.cases[0].label, "mine.txt:2");
  EXPECT_EQ(describe(file.cases[0]), "line(2, 3, 40, 17)");
  EXPECT_EQ(file.cases[1].label, "mine.txt:4");
  EXPECT_EQ(describe(file.cases[1]), "triangle(0, 0, 30, 0, 0, 20)");
  EXPECT_EQ(describe(file.cases[2]), "circle(20, 20, 9)");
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
  };
  for (const auto& [text, error] : cases) {
    const CaseFile file = parseCases(text, "mine.txt");
    EXPECT_EQ(file.errors, std::vector<std::string>{error}) << text;
    EXPECT_TRUE(file.cases.empty()) << text;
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

const Case LINE{"line test", Shape::line, {call("line 10 10 13 19")}, "", ""};

}  // namespace

TEST(CheckRunner, ChildProcessOutcomes) {
  using std::chrono::milliseconds;
  struct Fixture {
    const char* what;
    Draw draw;
    std::string failure;
  };
  std::vector<Fixture> fixtures = {
      {"returns", drawExpected, ""},
      {"loops",
       [](Image&, const Call&) {
         for (volatile int i = 0;; i = i + 1) {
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
  };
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
    const Outcome outcome = runCase(LINE, f.draw, milliseconds(300));
    EXPECT_EQ(outcome.failure, f.failure);
    EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(5000));
    if (f.failure.empty()) {
      ASSERT_EQ(outcome.written.size(), 1u);
      EXPECT_EQ(outcome.written[0].size(), 10u);
    }
  }
}

// Each call of a case is drawn on a fresh image of its own.
TEST(CheckRunner, EveryCallOnAFreshImage) {
  const Case pair{
      "pair",
      Shape::triangle,
      {call("triangle 10 10 14 10 14 14"), call("triangle 10 10 14 14 10 14")},
      "",
      ""};
  const Outcome outcome = runCase(pair, drawExpected);
  ASSERT_EQ(outcome.failure, "");
  ASSERT_EQ(outcome.written.size(), 2u);
  const Verdict v = judge(pair, outcome);
  EXPECT_TRUE(v.pass());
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
  // The end point (13, 19) is missing: it shows as '?' on the top case row.
  const std::string octant2 =
      "FAIL line octant 2: line(10, 10, 13, 19)\n"
      "  1 missing, 0 extra (# right, ? missing, ! extra)\n"
      "     y  expected      actual\n"
      "    23  ............  ............\n"
      "    22  ............  ............\n"
      "    21  ............  ............\n"
      "    20  ............  ............\n"
      "    19  .......#....  .......?....\n"
      "    18  .......#....  .......#....\n";
  EXPECT_NE(fail.out.find(octant2), std::string::npos) << fail.out;
}

TEST(CheckProgram, UsageAndFileErrors) {
  EXPECT_EQ(checkWith({"--help"}, drawExpected).status, 0);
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
  const std::string dir = testing::TempDir() + "dotloom_check_files";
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
}

TEST(CheckProgram, OutWritesPicturesOfEachFailedCase) {
  const std::string dir = testing::TempDir() + "dotloom_check_out";
  std::filesystem::remove_all(dir);
  const Checked run = checkWith({"line", "--out", dir}, drawAllButTheEnd);
  EXPECT_EQ(run.status, 1);
  std::ifstream index(dir + "/index.html");
  std::stringstream page;
  page << index.rdbuf();
  EXPECT_NE(page.str().find("line octant 2: line(10, 10, 13, 19)"),
            std::string::npos);
  EXPECT_NE(page.str().find("line-octant-2-difference.png"), std::string::npos);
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
  const std::string dir = testing::TempDir() + "dotloom_check_limit";
  std::filesystem::remove_all(dir);
  EXPECT_EXIT(checkUnderFileSizeLimit(dir), testing::ExitedWithCode(2),
              "dotloom-check: unable to (save|write) ");
}
