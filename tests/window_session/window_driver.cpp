// Drives a running dotloom window as a person would, through the X server:
// Tab twice, every scene button, "Save", optionally "Save" again after the
// working folder is gone, then the window's close request.
//
//   window_driver WORK_DIR [--delete-work-dir]
//   window_driver WORK_DIR --save-once
//
// --save-once draws Many Lines, presses "Save" once and closes the window
// without waiting for the file, for saves that are meant to fail.
//
// The buttons are found on screen: with the image still white, they are
// the dark runs along the bottom edge, one per row of the scene table and
// "Save", read row by row from the top (they may wrap). Every step
// waits for its visible effect (the picture changes, the screenshot file
// appears), so the run proves each press arrived and keeps pace with a slow
// (sanitized) program. Exits non-zero, saying why, when a step fails.

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "dotloom/scenes.h"
#include "tests/x_client.h"

namespace {

const int BUTTONS = int(std::size(SCENES)) + 1;  // the scenes and "Save"
// Generous: under valgrind on a busy two-core machine one step (the first
// picture, above all) takes more than a minute.
const auto STEP_TIMEOUT = std::chrono::seconds(240);

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "window_driver: %s\n", why.c_str());
  std::exit(1);
}

void pause() { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }

// Polls `done` until it holds; fails with `what` after STEP_TIMEOUT.
void waitFor(const char* what, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + STEP_TIMEOUT;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline)
      fail(std::string("timed out waiting for ") + what);
    pause();
  }
}

using xclient::Run;

// A button on screen: a dark run and a row of the window it crosses.
struct Button {
  Run run;
  int y;
};

class Session {
 public:
  Session() : m_display(XOpenDisplay(nullptr)) {
    if (!m_display) fail("cannot open the display");
    // Windows come and go while the program starts; asking about one that
    // has just gone is no failure (the default handler would exit).
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    int event, error, major, minor;
    if (!XTestQueryExtension(m_display, &event, &error, &major, &minor))
      fail("the X server lacks the XTEST extension");
  }
  ~Session() { XCloseDisplay(m_display); }

  void findWindow() {
    waitFor("the dotloom window", [&] {
      m_window = xclient::dotloomWindow(m_display);
      return m_window != None;
    });
    waitFor("the buttons", [&] { return findButtons(); });
    // No window manager runs: give the window the keyboard ourselves.
    XSetInputFocus(m_display, m_window, RevertToParent, CurrentTime);
    XSync(m_display, False);
  }

  void toggleButtons() {
    pressKey(XK_Tab);
    waitFor("Tab to hide the buttons", [&] { return buttonRuns().empty(); });
    pressKey(XK_Tab);
    waitFor("Tab to show the buttons again",
            [&] { return int(buttonRuns().size()) == BUTTONS; });
  }

  // Clicks scene button `index` and waits for the picture to change.
  void runScene(int index) {
    const std::vector<unsigned long> before = picture();
    click(index);
    waitFor("a scene to draw", [&] { return picture() != before; });
  }

  void save() { click(BUTTONS - 1); }

  // The title with the real pointer: the readout of the pixel under it
  // beside the overdraw count, none over a button, and the picture's title
  // again after O.
  void checkTitles() {
    const std::string dash = " \u2014 ",
                      overdraw = "dotloom" + dash + "overdraw: ";
    const auto readout = [&](const std::string& title) {
      return title.find(dash + "x ") != std::string::npos;
    };
    moveTo(400, 200);
    waitFor("the readout in the title", [&] { return readout(title()); });
    pressKey(XK_o);
    waitFor("the overdraw count beside the readout", [&] {
      const std::string t = title();
      return t.rfind(overdraw, 0) == 0 && readout(t);
    });
    const Button& button = m_buttons.front();
    moveTo((button.run.x0 + button.run.x1) / 2, button.y);
    waitFor("the readout to go over a button", [&] {
      const std::string t = title();
      return t.rfind(overdraw, 0) == 0 && !readout(t);
    });
    pressKey(XK_o);
    waitFor("the picture's title", [&] { return title() == "dotloom"; });
  }

  void close() { xclient::askToClose(m_display, m_window); }

 private:
  // The window's pixels, row by row, as 0xRRGGBB.
  std::vector<unsigned long> capture(int& width, int& height) {
    std::vector<unsigned long> pixels =
        xclient::pixelsOf(m_display, m_window, width, height);
    if (pixels.empty()) fail("cannot read the window's pixels");
    return pixels;
  }

  // Everything above the bottom 100 rows: the picture without the buttons.
  std::vector<unsigned long> picture() {
    int width, height;
    std::vector<unsigned long> pixels = capture(width, height);
    pixels.resize(std::size_t(width) * std::size_t(std::max(0, height - 100)));
    return pixels;
  }

  // The buttons as they are now, or nothing. Each band of rows in the
  // bottom 100 that crosses dark runs is a row of buttons; its runs are
  // taken where they cover the most, and the bands are read from the top.
  std::vector<Button> buttonRuns() {
    int width, height;
    const std::vector<unsigned long> pixels = capture(width, height);
    std::vector<Button> found;
    std::vector<Run> best;
    int bestY = 0, bestCovered = 0;
    const auto endBand = [&] {
      for (const Run& run : best) found.push_back({run, bestY});
      best.clear();
      bestCovered = 0;
    };
    for (int y = std::max(0, height - 100); y < height; ++y) {
      const std::vector<Run> runs = xclient::darkRuns(pixels, width, y);
      if (runs.empty()) {
        endBand();
        continue;
      }
      int covered = 0;
      for (const Run& run : runs) covered += run.x1 - run.x0 + 1;
      if (covered > bestCovered) {
        best = runs;
        bestY = y;
        bestCovered = covered;
      }
    }
    endBand();
    return found;
  }

  bool findButtons() {
    m_buttons = buttonRuns();
    return int(m_buttons.size()) == BUTTONS;
  }

  void click(int index) {
    const Button& button = m_buttons.at(std::size_t(index));
    moveTo((button.run.x0 + button.run.x1) / 2, button.y);
    xclient::click(m_display);
  }

  std::string title() { return xclient::titleOf(m_display, m_window); }

  void moveTo(int x, int y) { xclient::movePointer(m_display, m_window, x, y); }

  void pressKey(KeySym key) { xclient::pressKey(m_display, key); }

  Display* m_display;
  Window m_window = None;
  std::vector<Button> m_buttons;
};

bool isPng(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  char signature[8] = {};
  in.read(signature, sizeof signature);
  return in && std::string(signature, 8) == "\x89PNG\r\n\x1a\n";
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc == 3 ? argv[2] : "";
  if (argc < 2 || argc > 3 ||
      (argc == 3 && mode != "--delete-work-dir" && mode != "--save-once")) {
    std::fprintf(stderr,
                 "usage: %s WORK_DIR [--delete-work-dir | --save-once]\n",
                 argv[0]);
    return 2;
  }
  const std::filesystem::path workDir = argv[1];
  const bool deleteWorkDir = mode == "--delete-work-dir";

  Session session;
  session.findWindow();
  if (mode == "--save-once") {
    session.runScene(1);
    // The window handles the click before the close request that follows
    // it on the same connection.
    session.save();
    session.close();
    return 0;
  }
  session.toggleButtons();
  for (int scene = 0; scene < BUTTONS - 1; ++scene) session.runScene(scene);
  session.checkTitles();

  const std::filesystem::path screenshot = workDir / "screenshot0000.png";
  session.save();
  waitFor("screenshot0000.png", [&] { return isPng(screenshot); });

  if (deleteWorkDir) {
    std::filesystem::remove_all(workDir);
    // The window handles the click before the close request that follows
    // it on the same connection.
    session.save();
  }
  session.close();
  return 0;
}
