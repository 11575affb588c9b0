// What the window rebuilding itself reads and hands on: the first error of
// a build's log, and the learner's state through a new program's argument.
#include <gtest/gtest.h>

#include <QDir>

#include "dotloom/live_rebuild.h"

namespace {

TEST(LiveRebuild, FirstErrorOfABuildLog) {
  const QString root = "/home/ada/dotloom";
  const std::vector<std::pair<QString, QString>> logs = {
      // GCC and Clang, the file inside the tree, after lines that are not
      // errors.
      {"[1/3] Building CXX object recording.cpp.o\n"
       "FAILED: CMakeFiles/dotloom_core.dir/common/record/recording.cpp.o\n"
       "In file included from "
       "/home/ada/dotloom/common/record/recording.cpp:9:\n"
       "/home/ada/dotloom/common/rasterizer2d.cpp: In member function 'void "
       "Primitives2D::line(int, int, int, int)':\n"
       "/home/ada/dotloom/common/rasterizer2d.cpp:31:3: error: 'dx' was not "
       "declared in this scope\n"
       "/home/ada/dotloom/common/rasterizer2d.cpp:40:1: error: expected ';'\n"
       "ninja: build stopped: subcommand failed.\n",
       "common/rasterizer2d.cpp, line 31: 'dx' was not declared in this scope"},
      // A file outside the tree keeps its path; a fatal error counts.
      {"/usr/include/foo.h:7:10: fatal error: bar.h: No such file or "
       "directory\n",
       "/usr/include/foo.h, line 7: bar.h: No such file or directory"},
      // MSVC (its path as this system writes it).
      {"C:\\dotloom\\common\\rasterizer2d.cpp(12): error C2143: syntax "
       "error: missing ';' before '}'\n",
       QDir::cleanPath("C:\\dotloom\\common\\rasterizer2d.cpp") +
           ", line 12: syntax error: missing ';' before '}'"},
      // A link error names no line: the first line that speaks of one.
      {"FAILED: dotloom\n"
       "/usr/bin/ld: recording.cpp.o: undefined reference to `foo()'\n"
       "collect2: error: ld returned 1 exit status\n"
       "ninja: build stopped: subcommand failed.\n",
       "collect2: error: ld returned 1 exit status"},
      {"ninja: no work to do.\n", ""},
  };
  for (const auto& [log, first] : logs)
    EXPECT_EQ(firstError(log, root).toStdString(), first.toStdString())
        << log.toStdString();
}

TEST(LiveRebuild, StateReadsBackAsHandedOn) {
  LiveState state;
  state.scene = "Few Lines";
  state.seed = 4000000000u;
  state.view.view = RecordViewer::View::replay;
  state.view.step = 123456789012ull;
  state.view.zoom = 16;
  state.view.panX = -40;
  state.view.panY = 12;
  state.geometry = QRect(30, 40, 803, 601);
  state.watching = false;
  state.playground = true;
  state.call = {check::Shape::triangle, {10, 10, 24, 24, 10, 24}};
  state.built = "0123abcd";
  const std::optional<LiveState> read = decodeState(encodeState(state));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->scene, state.scene);
  EXPECT_EQ(read->seed, state.seed);
  EXPECT_EQ(read->view.view, state.view.view);
  EXPECT_EQ(read->view.step, state.view.step);
  EXPECT_EQ(read->view.zoom, 16);
  EXPECT_EQ(read->view.panX, -40);
  EXPECT_EQ(read->view.panY, 12);
  EXPECT_EQ(read->geometry, state.geometry);
  EXPECT_FALSE(read->watching);
  EXPECT_TRUE(read->playground);
  EXPECT_EQ(read->call.shape, check::Shape::triangle);
  EXPECT_EQ(read->call.args, state.call.args);
  EXPECT_EQ(read->built, state.built);

  // Anything else is no state, and a call that does not read leaves the
  // playground closed.
  EXPECT_FALSE(decodeState("not json"));
  EXPECT_FALSE(decodeState("[1, 2]"));
  const std::optional<LiveState> odd =
      decodeState(R"x({"playground": true, "call": "square(1, 2)"})x");
  ASSERT_TRUE(odd);
  EXPECT_FALSE(odd->playground);
}

}  // namespace
