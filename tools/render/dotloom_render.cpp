// Draws one scene into a PNG file, without a display:
//   dotloom-render --list
//   dotloom-render SCENE [--seed N] [--size WxH] [--zoom N] [--time HH:MM:SS]
//                  [--expected] -o FILE.png
// The file shows the picture as the window does: image row 0 is its bottom
// row. The same seed and size give the same file on every run.
#include <QString>
#include <QTime>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/exercise/expected_picture.h"
#include "common/image.h"
#include "common/rasterizer2d.h"
#include "common/record/write_record.h"
#include "common/util.h"
#include "dotloom/scenes.h"
#include "platform/arguments.h"
#include "platform/console.h"
#include "platform/failure.h"
#include "platform/file_write.h"
#include "platform/signals.h"
#include "tools/command_line/command_line.h"
#include "tools/render/progress.h"

namespace {

const char* const USAGE =
    "usage: dotloom-render --list\n"
    "       dotloom-render SCENE [--seed N] [--size WxH] [--zoom N]\n"
    "                      [--time HH:MM:SS] [--expected] -o FILE.png\n"
    "Draws SCENE (a button label, e.g. \"Many Lines\") into an image of\n"
    "W x H pixels (default 200x150) and writes it to FILE.png as the window\n"
    "shows it, each pixel as an N x N block (default 1; the window uses 4).\n"
    "--seed fixes the random numbers (0 to 4294967295; without it every run\n"
    "differs), --time the time the clock shows (default: now).\n"
    "--expected draws the scene's calls with the exercise definitions that\n"
    "dotloom-check judges by instead of the primitives built in: the same\n"
    "picture whatever state the exercises are in.\n"
    "On a terminal, a picture of 2048 x 2048 pixels or more shows each step\n"
    "and its seconds on stderr as it goes.\n";

// A file must be readable back with Image::load, and the PNG codec takes
// no more than a million pixels across or high.
const std::uint64_t MAX_PIXELS = Image::LOAD_PIXEL_LIMIT;
const std::uint64_t MAX_SIDE = 1000000;
// A file of this many pixels or more takes long enough for progress to
// show on a terminal (about a second and more).
const std::uint64_t PROGRESS_PIXELS = std::uint64_t(2048) * 2048;

struct Options {
  const Scene* scene = nullptr;
  std::optional<std::uint32_t> seed;
  unsigned width = 200, height = 150, zoom = 1;
  std::optional<QTime> time;
  bool expected = false;
  std::string output;
};

// Ends the program with status 2 for a command line it cannot follow.
[[noreturn]] void refuse(const std::string& why) {
  std::fprintf(stderr,
               "dotloom-render: %s\n"
               "dotloom-render --help shows how to use it\n",
               why.c_str());
  std::exit(2);
}

// A decimal number of at most `max`, digits only.
std::optional<std::uint64_t> number(const std::string& text,
                                    std::uint64_t max) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + std::uint64_t(c - '0');
  }
  if (value > max) return std::nullopt;
  return value;
}

// Each takes an option's value into `options`: "" when good, else why not.
std::string parseSeed(const std::string& text, Options& options) {
  const auto seed = number(text, UINT32_MAX);
  if (!seed) return "bad seed \"" + text + "\": expected 0 to 4294967295";
  options.seed = std::uint32_t(*seed);
  return "";
}

std::string parseSize(const std::string& text, Options& options) {
  const std::size_t x = text.find('x');
  const auto width = number(text.substr(0, x), MAX_PIXELS);
  const auto height = x == std::string::npos
                          ? std::nullopt
                          : number(text.substr(x + 1), MAX_PIXELS);
  if (!width || !height || *width == 0 || *height == 0)
    return "bad size \"" + text + "\": expected WIDTHxHEIGHT, e.g. 200x150";
  options.width = unsigned(*width);
  options.height = unsigned(*height);
  return "";
}

std::string parseZoom(const std::string& text, Options& options) {
  const auto zoom = number(text, 64);
  if (!zoom || *zoom == 0) return "bad zoom \"" + text + "\": expected 1 to 64";
  options.zoom = unsigned(*zoom);
  return "";
}

std::string parseTime(const std::string& text, Options& options) {
  const QTime time =
      QTime::fromString(QString::fromStdString(text), "HH:mm:ss");
  if (!time.isValid())
    return "bad time \"" + text + "\": expected HH:MM:SS, e.g. 10:10:30";
  options.time = time;
  return "";
}

// Before anything is allocated. Each side is at most MAX_PIXELS and the
// zoom at most 64, so neither product can overflow.
void checkFileSize(const Options& options) {
  const std::uint64_t width = std::uint64_t(options.width) * options.zoom;
  const std::uint64_t height = std::uint64_t(options.height) * options.zoom;
  if (width <= MAX_SIDE && height <= MAX_SIDE && width * height <= MAX_PIXELS)
    return;
  refuse("bad size \"" + std::to_string(options.width) + "x" +
         std::to_string(options.height) + "\" at zoom " +
         std::to_string(options.zoom) + ": the file would be " +
         std::to_string(width) + " x " + std::to_string(height) +
         " pixels; at most " + std::to_string(MAX_SIDE) +
         " across and high and " + std::to_string(MAX_PIXELS) + " in all");
}

Options parse(const std::vector<std::string>& args) {
  using command_line::Option;
  Options options;
  std::string label;
  bool haveLabel = false;
  // Alone, these are handled before.
  const auto alone = [](const std::string& name) {
    return [name](const std::string&) {
      return name + " takes no other arguments";
    };
  };
  const std::string problem = command_line::parse(
      args,
      {{{"--seed"},
        Option::Value::any,
        [&](const std::string& value) { return parseSeed(value, options); }},
       {{"--size"},
        Option::Value::any,
        [&](const std::string& value) { return parseSize(value, options); }},
       {{"--zoom"},
        Option::Value::any,
        [&](const std::string& value) { return parseZoom(value, options); }},
       {{"--time"},
        Option::Value::any,
        [&](const std::string& value) { return parseTime(value, options); }},
       {{"--expected"},
        Option::Value::none,
        [&](const std::string&) {
          options.expected = true;
          return "";
        }},
       {{"-o", "--output"},
        Option::Value::any,
        [&](const std::string& file) {
          options.output = file;
          return "";
        }},
       {{"--list"}, Option::Value::none, alone("--list")},
       {{"--help"}, Option::Value::none, alone("--help")},
       {{"-h"}, Option::Value::none, alone("-h")}},
      [&](const std::string& scene) -> std::string {
        if (haveLabel)
          return "one scene at a time, not \"" + label + "\" and \"" + scene +
                 "\"";
        label = scene;
        haveLabel = true;
        return "";
      });
  if (!problem.empty()) refuse(problem);
  if (!haveLabel) refuse("no scene given");
  options.scene = findScene(label);
  if (!options.scene)
    refuse("unknown scene \"" + label +
           "\" (dotloom-render --list shows them)");
  checkFileSize(options);
  if (options.output.empty()) refuse("no output file given (-o FILE.png)");
  return options;
}

// The picture as the window shows it: row 0 at the bottom, each pixel a
// zoom x zoom block.
Image present(const Image& image, unsigned zoom) {
  Image out(image.width() * zoom, image.height() * zoom);
  for (unsigned y = 0; y < out.height(); ++y) {
    const rgba8* row =
        image.data() +
        std::size_t(image.height() - 1 - y / zoom) * image.width();
    for (unsigned x = 0; x < out.width(); ++x) out.put(x, y, row[x / zoom]);
  }
  return out;
}

// Replaces a regular file only, never a device or a folder: "" when
// saved, else why not. The name goes to the writer as given: as a path
// value it would lose a trailing "/", which makes it a folder's.
std::string save(const Image& image, const std::string& name) {
  try {
    if (platform::replaceFile(name, image.toPng())) return "";
    return platform::lastFailure();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
}

// Output that does not reach its reader (a full disk) is no success.
int flushed(const char* what) {
  if (std::fflush(stdout) == 0) return 0;
  std::fprintf(stderr, "dotloom-render: unable to write the %s\n", what);
  return 1;
}

// The scene's calls, recorded as the window records them, drawn by the
// definitions as the window's expected picture draws them (a tie between
// two pixels toward the end point), so that nothing of the primitives built in
// shows.
bool drawExpected(const Scene& scene, Image& image, Progress& progress) {
  WriteRecord record(image);
  {
    const Rasterizer2D::Recording recording(record);
    scene.draw(image);
  }
  if (!record.started()) return true;  // the scene left the image white
  progress.step("drawing its calls by the definitions");
  const ExpectedPicture expected(record);
  if (!expected.complete()) {
    progress.done();
    std::fprintf(stderr,
                 "dotloom-render: %s makes more calls than can be kept "
                 "(%zu) at this size: no expected picture\n",
                 scene.label, WriteRecord::MAX_CALLS);
    return false;
  }
  image = expected.image();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Past a file size limit the write fails and is reported, instead of the
  // signal ending the program.
  platform::ignoreFileSizeSignal();
  platform::useUtf8Console();
  const std::vector<std::string> all = platform::arguments(argc, argv);
  const std::vector<std::string> args(all.begin() + 1, all.end());
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(USAGE, stdout);
    return flushed("help");
  }
  if (args.size() == 1 && args[0] == "--list") {
    for (const Scene& scene : SCENES) std::printf("%s\n", scene.label);
    return flushed("list");
  }
  const Options options = parse(args);
  if (options.seed) seedRandom(*options.seed);
  if (options.time)
    fixClockTime(options.time->hour(), options.time->minute(),
                 options.time->second());

  const std::uint64_t pixels = std::uint64_t(options.width) * options.zoom *
                               options.height * options.zoom;
  Progress progress(platform::errorsGoToTerminal() &&
                    pixels >= PROGRESS_PIXELS);
  progress.step(
      std::string(options.expected ? "drawing and recording " : "drawing ") +
      options.scene->label + " at " + std::to_string(options.width) + " x " +
      std::to_string(options.height));
  Image image(options.width, options.height);
  if (options.expected) {
    if (!drawExpected(*options.scene, image, progress)) return 1;
  } else {
    options.scene->draw(image);
  }
  progress.step("writing the file");
  const std::string why = save(present(image, options.zoom), options.output);
  progress.done();
  if (!why.empty()) {
    std::fprintf(stderr, "unable to save %s: %s\n", options.output.c_str(),
                 why.c_str());
    return 1;
  }
  return 0;
}
