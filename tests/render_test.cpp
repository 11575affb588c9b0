// dotloom-render as a user runs it: a separate process with no display
// (DISPLAY unset; a program that opened a window would fail to start).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "common/exercise/expected_picture.h"
#include "common/rasterizer2d.h"
#include "common/record/write_record.h"
#include "common/util.h"
#include "dotloom/scenes.h"
#include "tests/ascii_image.h"

namespace {

namespace fs = std::filesystem;

struct Result {
  int status = -1;  // the exit status; -1 when it did not exit normally
  std::string out, err;
};

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A fresh folder for each test, removed afterwards.
class Render : public testing::Test {
 protected:
  void SetUp() override {
    std::string name = (fs::temp_directory_path() / "render_test.XXXXXX");
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    m_folder = name;
  }
  void TearDown() override {
    fs::permissions(m_folder, fs::perms::owner_all);
    fs::remove_all(m_folder);
  }

  fs::path file(const std::string& name) const { return m_folder / name; }

  // Runs dotloom-render (or `program`, a copy of it) with `args`;
  // `prepare` runs in the child first.
  Result run(const std::vector<std::string>& args,
             const std::function<void()>& prepare = {},
             const char* program = DOTLOOM_RENDER) const {
    const fs::path out = file(".out"), err = file(".err");
    const pid_t pid = fork();
    if (pid == 0) {
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
      setenv("QT_QPA_PLATFORM", "xcb", 1);
      const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      dup2(o, 1);
      dup2(e, 2);
      if (prepare) prepare();
      std::vector<char*> argv = {const_cast<char*>(program)};
      for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      execv(program, argv.data());
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    Result result;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = readFile(out);
    result.err = readFile(err);
    fs::remove(out);
    fs::remove(err);
    return result;
  }

  // Everything in the folder.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_folder))
      names.push_back(entry.path().filename());
    return names;
  }

  fs::path m_folder;
};

// Whether user nobody may execute `program`, every folder above it
// included.
bool nobodyCanRun(const std::string& program) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    _exit(access(program.c_str(), X_OK) == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// What the scene draws in-process with the same seed and clock time.
Image drawnHere(const Scene& scene, std::uint32_t seed, unsigned width,
                unsigned height) {
  seedRandom(seed);
  fixClockTime(10, 10, 30);
  Image image(width, height);
  scene.draw(image);
  releaseClockTime();
  return image;
}

}  // namespace

TEST_F(Render, ListsTheLabelsInButtonOrder) {
  std::string expected;
  for (const Scene& scene : SCENES) expected += std::string(scene.label) + "\n";
  const Result result = run({"--list"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, expected);
  EXPECT_EQ(result.err, "");

  // Into a full disk: the list, and the help.
  for (const char* what : {"list", "help"}) {
    const Result full = run({std::string("--") + what}, [] {
      const int devFull = open("/dev/full", O_WRONLY);
      if (devFull >= 0) dup2(devFull, 1);
    });
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, std::string("dotloom-render: unable to write the ") +
                            what + "\n");
  }
}

// Each scene, twice with one seed: the same bytes, and the picture the scene
// draws, turned over so that image row 0 is the bottom row of the file.
TEST_F(Render, SameSeedSameFileWithRowZeroAtTheBottom) {
  for (const Scene& scene : SCENES) {
    SCOPED_TRACE(scene.label);
    const std::string a = file("a.png"), b = file("b.png");
    for (const std::string& name : {a, b}) {
      const Result result = run({scene.label, "--seed", "42", "--size", "7x5",
                                 "--time", "10:10:30", "-o", name});
      ASSERT_EQ(result.status, 0) << result.err;
      EXPECT_EQ(result.out + result.err, "");
    }
    EXPECT_EQ(readFile(a), readFile(b));

    const Image expected = drawnHere(scene, 42, 7, 5);
    const Image saved = Image::load(a.c_str());
    ASSERT_EQ(saved.width(), 7u);
    ASSERT_EQ(saved.height(), 5u);
    Image upright(7, 5);
    for (unsigned y = 0; y < 5; ++y) {
      for (unsigned x = 0; x < 7; ++x)
        upright.put(x, y, ascii::pixel(saved, x, 4 - y));
    }
    EXPECT_TRUE(ascii::sameImage(upright, expected));
  }
}

// The window's look: each pixel a zoom x zoom block, row 0 at the bottom;
// without --size the window's 200 x 150.
TEST_F(Render, ZoomAndDefaultSize) {
  const std::string name = file("zoomed.png");
  ASSERT_EQ(run({"Many Lines", "--seed=9", "--zoom=3", "-o", name}).status, 0);
  const Image expected = drawnHere(*findScene("Many Lines"), 9, 200, 150);
  const Image saved = Image::load(name.c_str());
  ASSERT_EQ(saved.width(), 600u);
  ASSERT_EQ(saved.height(), 450u);
  for (unsigned y = 0; y < 450; ++y) {
    for (unsigned x = 0; x < 600; ++x) {
      ASSERT_EQ(ascii::channels(ascii::pixel(saved, x, y)),
                ascii::channels(ascii::pixel(expected, x / 3, 149 - y / 3)))
          << x << ", " << y;
    }
  }
}

// --expected: each scene's calls as the definitions draw them, ties to
// the definition's first pixel, whatever the primitives built in draw.
TEST_F(Render, ExpectedDrawsTheCallsByTheDefinitions) {
  for (const Scene& scene : SCENES) {
    SCOPED_TRACE(scene.label);
    const std::string name = file("expected.png");
    const Result result =
        run({scene.label, "--expected", "--seed", "5", "--size", "23x17",
             "--time", "10:10:30", "-o", name});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out + result.err, "");

    seedRandom(5);
    fixClockTime(10, 10, 30);
    Image image(23, 17);
    WriteRecord record(image);
    {
      const Rasterizer2D::Recording recording(record);
      scene.draw(image);
    }
    releaseClockTime();
    const Image expected = ExpectedPicture(record).image();
    const Image saved = Image::load(name.c_str());
    Image upright(23, 17);
    for (unsigned y = 0; y < 17; ++y)
      for (unsigned x = 0; x < 23; ++x)
        upright.put(x, y, ascii::pixel(saved, x, 16 - y));
    EXPECT_TRUE(ascii::sameImage(upright, expected));
  }
  EXPECT_EQ(run({"Many Lines", "--expected=yes", "-o", file("x.png")}).status,
            2);
  // A call per pixel, past what a record keeps: no picture rather than a
  // partial one.
  const Result many = run({"Special", "--expected", "--size", "1000x600", "-o",
                           file("special.png")});
  EXPECT_EQ(many.status, 1);
  EXPECT_EQ(many.err,
            "dotloom-render: Special makes more calls than can be kept "
            "(524288) at this size: no expected picture\n");
  EXPECT_FALSE(fs::exists(file("special.png")));
}

TEST_F(Render, OtherSeedOtherPicture) {
  const std::string a = file("a.png"), b = file("b.png");
  ASSERT_EQ(run({"Many Lines", "--seed", "1", "-o", a}).status, 0);
  ASSERT_EQ(run({"Many Lines", "--seed", "2", "-o", b}).status, 0);
  EXPECT_NE(readFile(a), readFile(b));
}

// A command line it cannot follow: status 2, a message naming what is
// wrong, and no file.
TEST_F(Render, RefusesBadArguments) {
  struct Case {
    std::vector<std::string> args;
    std::string named;
  };
  const std::string o = file("out.png");
  const std::string scene = SCENES[0].label;
  const Case cases[] = {
      {{"No Such Scene", "-o", o}, "\"No Such Scene\""},
      {{scene + " ", "-o", o}, "\"" + scene + " \""},
      {{scene, "--size", "0x150", "-o", o}, "\"0x150\""},
      {{scene, "--size", "200x0", "-o", o}, "\"200x0\""},
      {{scene, "--size", "200", "-o", o}, "\"200\""},
      {{scene, "--size", "200x", "-o", o}, "\"200x\""},
      {{scene, "--size", "x150", "-o", o}, "\"x150\""},
      {{scene, "--size", "200x150x2", "-o", o}, "\"200x150x2\""},
      {{scene, "--size", "-200x150", "-o", o}, "\"-200x150\""},
      {{scene, "--size", "+2x3", "-o", o}, "\"+2x3\""},
      {{scene, "--size", "4294967297x1", "-o", o}, "\"4294967297x1\""},
      {{scene, "--size", "10000x10000", "-o", o}, "10000x10000"},
      {{scene, "--size", "4096x4096", "--zoom", "3", "-o", o}, "4096x4096"},
      // More than the PNG codec takes across or high.
      {{scene, "--size", "1000001x1", "-o", o}, "bad size \"1000001x1\""},
      {{scene, "--size", "1x1000001", "-o", o}, "bad size \"1x1000001\""},
      {{scene, "--size", "500001x1", "--zoom", "2", "-o", o},
       "bad size \"500001x1\" at zoom 2"},
      // Sizes whose products wrap around in 64 bits.
      {{scene, "--size", "67108864x67108864", "--zoom", "64", "-o", o},
       "bad size \"67108864x67108864\" at zoom 64"},
      {{scene, "--size", "67108864x1", "--zoom", "64", "-o", o},
       "bad size \"67108864x1\" at zoom 64"},
      {{scene, "--zoom", "0", "-o", o}, "\"0\""},
      {{scene, "--seed", "-1", "-o", o}, "\"-1\""},
      {{scene, "--seed", "4294967296", "-o", o}, "\"4294967296\""},
      {{scene, "--time", "24:00:00", "-o", o}, "\"24:00:00\""},
      {{scene, "--frobnicate", "-o", o}, "\"--frobnicate\""},
      {{scene, scene, "-o", o}, "one scene"},
      {{"--list", scene}, "--list"},
      {{scene, "-o"}, "-o"},
      {{scene}, "-o"},
      {{"-o", o}, "no scene"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& arg : c.args) line += " [" + arg + "]";
    SCOPED_TRACE(line);
    const Result result = run(c.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find(c.named), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(entries(), std::vector<std::string>());
  }
}

// A file it cannot write: the message, a failed status, nothing left
// behind and nothing else replaced.
TEST_F(Render, ReportsAFileItCannotWrite) {
  const std::string scene = SCENES[0].label;
  // The message names the file and the system's reason.
  const auto failsFor = [&](const std::string& name, const std::string& why,
                            const std::function<void()>& prepare = {}) {
    const Result result = run({scene, "-o", name}, prepare);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "unable to save " + name + ": " + why + "\n");
  };

  failsFor(file("missing/out.png"), "No such file or directory");
  fs::create_directory(file("folder"));
  failsFor(file("folder"), "a folder, not a file");
  failsFor(file("folder") / "", "a folder, not a file");
  EXPECT_TRUE(fs::is_empty(file("folder")));
  // A trailing "/" names a folder, never the file or a new file without
  // it.
  std::ofstream(file("existing.png")) << "keep";
  failsFor(file("existing.png").string() + "/", "Not a directory");
  EXPECT_EQ(readFile(file("existing.png")), "keep");
  failsFor(file("newdir").string() + "/", "No such file or directory");
  fs::remove(file("existing.png"));
  // Never a rename onto a device, which root could otherwise do.
  failsFor("/dev/null", "not a regular file (a device, FIFO or socket)");
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  // A full disk, as a file size limit set as `ulimit -f 1` does, with the
  // signal it sends left to end the program.
  failsFor(file("big.png"), "File too large", [] {
    signal(SIGXFSZ, SIG_DFL);
    const rlimit tiny = {1024, 1024};
    setrlimit(RLIMIT_FSIZE, &tiny);
  });
  std::vector<std::string> left = entries();
  EXPECT_EQ(left, std::vector<std::string>({"folder"}));

  // A folder the user may not write to; as root, run as nobody, who may
  // reach it but not write to it. nobody runs a copy of the program in the
  // test's folder: the build folder may lie where only its owner can enter.
  fs::permissions(m_folder, fs::perms::owner_all | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);
  const std::string program = file("dotloom-render");
  fs::copy_file(DOTLOOM_RENDER, program);
  if (geteuid() == 0 && !nobodyCanRun(program))
    GTEST_SKIP() << "nobody cannot reach " << program
                 << ": the temporary folder lies where only root may enter";
  // Even a file there that anyone may write is refused: the new file is
  // written beside it and renamed over it, which the folder does not allow.
  fs::create_directory(file("locked"));
  std::ofstream(file("locked/shared.png")) << "keep";
  fs::permissions(file("locked/shared.png"), fs::perms::all);
  fs::permissions(file("locked"),
                  fs::perms::owner_read | fs::perms::owner_exec |
                      fs::perms::group_read | fs::perms::group_exec |
                      fs::perms::others_read | fs::perms::others_exec);
  for (const char* name : {"out.png", "shared.png"}) {
    const std::string locked = file("locked") / name;
    const Result result = run(
        {scene, "-o", locked},
        [] {
          if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(126);
        },
        program.c_str());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "unable to save " + locked + ": Permission denied\n");
  }
  EXPECT_EQ(readFile(file("locked/shared.png")), "keep");
  std::vector<std::string> locked;
  for (const auto& entry : fs::directory_iterator(file("locked")))
    locked.push_back(entry.path().filename());
  EXPECT_EQ(locked, std::vector<std::string>({"shared.png"}));
  fs::permissions(file("locked"), fs::perms::owner_all);  // to clean up
}

// An existing file of that name is replaced, as any output file.
TEST_F(Render, ReplacesAnEarlierFile) {
  const std::string name = file("out.png");
  std::ofstream(name) << "old";
  ASSERT_EQ(run({SCENES[0].label, "--seed", "3", "-o", name}).status, 0);
  EXPECT_EQ(Image::load(name.c_str()).width(), 200u);
}

// A name in three scripts, as a command line gives it.
TEST_F(Render, WritesNamesInAnyScript) {
  const std::string name = "Z\xC3\xBCrich-\xE5\x9B\xBE-\xD0\xBA.png";
  ASSERT_EQ(run({SCENES[0].label, "-o", file(name)}).status, 0);
  EXPECT_EQ(entries(), std::vector<std::string>({name}));
}

// A file name is bytes: one that is not UTF-8 is written as given.
TEST_F(Render, WritesANameThatIsNotUtf8AsGiven) {
  const std::string name = file("caf\xe9.png");
  ASSERT_EQ(run({SCENES[0].label, "-o", name}).status, 0);
  EXPECT_EQ(entries(), std::vector<std::string>({"caf\xe9.png"}));
}

// On a terminal a large picture shows its steps as they go; a small one,
// and any one whose stderr is a file or a pipe, shows nothing.
TEST_F(Render, ShowsProgressOnATerminalAtLargeSizes) {
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(grantpt(terminal), 0);
  ASSERT_EQ(unlockpt(terminal), 0);
  const std::string side = ptsname(terminal);
  // Held open here too, so that what the program wrote stays readable
  // after it ends.
  const int held = open(side.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(held, 0);
  fcntl(terminal, F_SETFL, O_NONBLOCK);
  const auto onTerminal = [&](const std::vector<std::string>& args) {
    const Result result = run(args, [&] {
      const int e = open(side.c_str(), O_RDWR | O_NOCTTY);
      if (e >= 0) dup2(e, 2);
    });
    EXPECT_EQ(result.status, 0);
    std::string shown;
    char buffer[4096];
    for (ssize_t n; (n = read(terminal, buffer, sizeof buffer)) > 0;)
      shown.append(buffer, std::size_t(n));
    return shown;
  };
  const std::string out = file("out.png");
  const std::string drawn = onTerminal(
      {"Few Lines", "--size", "1024x1024", "--zoom", "2", "-o", out});
  EXPECT_NE(drawn.find("dotloom-render: drawing Few Lines at 1024 x 1024 ... "
                       "done in "),
            std::string::npos)
      << drawn;
  EXPECT_NE(drawn.find("dotloom-render: writing the file ... done in "),
            std::string::npos)
      << drawn;
  const std::string expected =
      onTerminal({"Few Lines", "--size", "2048x2048", "--expected", "-o", out});
  for (const char* step :
       {"drawing and recording Few Lines at 2048 x 2048",
        "drawing its calls by the definitions", "writing the file"})
    EXPECT_NE(expected.find(step), std::string::npos) << step << expected;
  EXPECT_EQ(onTerminal({"Few Lines", "--size", "2047x2048", "-o", out}), "");

  const Result toFile = run({"Few Lines", "--size", "2048x2048", "-o", out});
  EXPECT_EQ(toFile.status, 0);
  EXPECT_EQ(toFile.err, "");
  close(held);
  close(terminal);
}
