// Drives a running dotloom window through the X server for the live
// rebuild session (live_rebuild.sh), one step per argument, in order:
//
//   title~TEXT      waits until the title contains TEXT
//   title!TEXT      waits until it does not
//   key=NAME        presses a key (an X key name: "d", "Tab", "1")
//   scene=N         clicks the N-th button of the bottom row (0: Few Lines)
//   move=X,Y        moves the pointer to window position (X, Y)
//   drag=X,Y,DX,DY  drags with the left button from (X, Y) by (DX, DY),
//                   one window pixel at a time
//   keep            remembers the picture (all but the top 60 and the
//                   bottom 100 rows: no note, no buttons), once painted and
//                   still
//   changed         waits until the picture differs from the one kept
//   same            checks that it does not
//   note            waits until a note covers the top-left corner
//   no-note         waits until none does
//   place=X,Y,W,H   moves and resizes the window, as a window manager would
//   placed=X,Y,W,H  waits until the window is there, that size
//   sh=COMMAND      runs COMMAND (a save between keep and same)
//   shot=FILE       writes the window as it is on screen to FILE, a PNG
//   close           asks the window to close, as a window manager does
//
// Each wait fails after 60 seconds. Prints "STEP: N ms" on standard output
// for every wait, counted from the end of the step before, so that the
// caller can time a step (a save to the new picture). Exits non-zero,
// saying why, when a step fails.

// Qt before Xlib, whose macros (Bool, Status) break Qt's headers.
// clang-format off
#include <QImage>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "tests/x_client.h"
// clang-format on

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "live_driver: %s\n", why.c_str());
  std::exit(1);
}

class DotloomWindow {
 public:
  DotloomWindow() : m_display(XOpenDisplay(nullptr)) {
    if (!m_display) fail("cannot open the display");
    // The window goes away while the program replaces itself: asking
    // about one that has just gone is no failure.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  }
  ~DotloomWindow() { XCloseDisplay(m_display); }

  // The mapped top-level window of class "dotloom", or None; looked up
  // every time, since a rebuilt program opens a new one.
  Window find() {
    const Window found = xclient::dotloomWindow(m_display);
    if (found != None && found != m_focused) {
      // No window manager runs: give the window the keyboard ourselves.
      XSetInputFocus(m_display, found, RevertToParent, CurrentTime);
      XSync(m_display, False);
      m_focused = found;
    }
    return found;
  }

  std::string title() {
    const Window window = find();
    return window == None ? std::string() : xclient::titleOf(m_display, window);
  }

  // The window's pixels as 0xRRGGBB, row by row from the top; none while
  // there is no window.
  std::vector<unsigned long> capture(int& width, int& height) {
    return xclient::pixelsOf(m_display, find(), width, height);
  }

  std::vector<unsigned long> picture() {
    int width, height;
    std::vector<unsigned long> pixels = capture(width, height);
    if (height <= 160) return {};
    return {pixels.begin() + std::ptrdiff_t(60) * width,
            pixels.begin() + std::ptrdiff_t(height - 100) * width};
  }

  // The note's dark red over the picture's top-left corner.
  bool noted() {
    int width, height;
    const std::vector<unsigned long> pixels = capture(width, height);
    if (width < 4 || height < 4) return false;
    const unsigned long p = pixels[std::size_t(3) * width + 3];
    const unsigned long r = p >> 16 & 0xff, g = p >> 8 & 0xff, b = p & 0xff;
    return r > 90 && r < 200 && g < 90 && b < 90;
  }

  void moveTo(int x, int y) { xclient::movePointer(m_display, find(), x, y); }

  void click() { xclient::click(m_display); }

  void button(bool down) {
    XTestFakeButtonEvent(m_display, 1, down, CurrentTime);
    XSync(m_display, False);
  }

  void key(const std::string& name) {
    const KeySym sym = XStringToKeysym(name.c_str());
    if (sym == NoSymbol) fail("no key " + name);
    find();
    xclient::pressKey(m_display, sym);
  }

  // The centre of the n-th dark run (0: the first) on the lowest of the
  // bottom 60 rows that has one: the n-th button of the bottom row.
  bool buttonCentre(int n, int& x, int& y) {
    int width, height;
    const std::vector<unsigned long> pixels = capture(width, height);
    for (int row = height - 1; row >= std::max(0, height - 60); --row) {
      const std::vector<xclient::Run> runs =
          xclient::darkRuns(pixels, width, row);
      if (n >= 0 && std::size_t(n) < runs.size()) {
        x = (runs[std::size_t(n)].x0 + runs[std::size_t(n)].x1) / 2;
        y = row;
        return true;
      }
    }
    return false;
  }

  void close() { xclient::askToClose(m_display, find()); }

  void place(int x, int y, int width, int height) {
    XMoveResizeWindow(m_display, find(), x, y, unsigned(width),
                      unsigned(height));
    XSync(m_display, False);
  }

  // The window's place on the screen and its size.
  std::vector<int> placement() {
    XWindowAttributes attributes;
    const Window window = find();
    if (window == None || !XGetWindowAttributes(m_display, window, &attributes))
      return {};
    int x, y;
    Window child;
    XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0,
                          &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
  }

 private:
  Display* m_display;
  Window m_focused = None;
};

Clock::time_point since = Clock::now();

void waitFor(const std::string& step, const std::function<bool()>& done) {
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (Clock::now() > deadline) fail("timed out at " + step);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      Clock::now() - since)
                      .count();
  std::printf("%s: %lld ms\n", step.c_str(), static_cast<long long>(ms));
  std::fflush(stdout);
}

// "3,4" as numbers.
std::vector<int> numbers(const std::string& text) {
  std::vector<int> values;
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t comma = text.find(',', at);
    values.push_back(std::atoi(text.substr(at, comma - at).c_str()));
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return values;
}

}  // namespace

int main(int argc, char** argv) {
  DotloomWindow window;
  std::vector<unsigned long> kept;
  waitFor("the window", [&] { return window.find() != None; });
  for (int i = 1; i < argc; ++i) {
    const std::string step = argv[i];
    if (step.rfind("title~", 0) == 0) {
      waitFor(step, [&] {
        return window.title().find(step.substr(6)) != std::string::npos;
      });
    } else if (step.rfind("title!", 0) == 0) {
      waitFor(step, [&] {
        const std::string t = window.title();
        return !t.empty() && t.find(step.substr(6)) == std::string::npos;
      });
    } else if (step.rfind("key=", 0) == 0) {
      window.key(step.substr(4));
    } else if (step.rfind("scene=", 0) == 0) {
      int x = 0, y = 0;
      waitFor(step, [&] {
        return window.buttonCentre(std::atoi(step.substr(6).c_str()), x, y);
      });
      window.moveTo(x, y);
      window.click();
    } else if (step.rfind("move=", 0) == 0) {
      const std::vector<int> p = numbers(step.substr(5));
      window.moveTo(p.at(0), p.at(1));
    } else if (step.rfind("drag=", 0) == 0) {
      const std::vector<int> p = numbers(step.substr(5));
      const int steps = std::max(std::abs(p.at(2)), std::abs(p.at(3)));
      window.moveTo(p.at(0), p.at(1));
      window.button(true);
      for (int s = 1; s <= steps; ++s) {
        window.moveTo(p[0] + p[2] * s / steps, p[1] + p[3] * s / steps);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      window.button(false);
    } else if (step == "keep") {
      // Once painted (a window not yet drawn is black) and still: the
      // title can name a view before its picture is drawn.
      waitFor(step, [&] {
        kept = window.picture();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return std::any_of(kept.begin(), kept.end(),
                           [](unsigned long p) { return p != 0; }) &&
               window.picture() == kept;
      });
    } else if (step == "changed") {
      waitFor(step, [&] {
        const std::vector<unsigned long> now = window.picture();
        return !now.empty() && now != kept;
      });
    } else if (step == "same") {
      const std::vector<unsigned long> now = window.picture();
      if (now.size() != kept.size()) fail("the picture changed its size");
      std::size_t changed = 0, first = now.size();
      for (std::size_t p = 0; p < now.size(); ++p)
        if (now[p] != kept[p]) {
          ++changed;
          first = std::min(first, p);
        }
      if (changed)
        fail("the picture changed: " + std::to_string(changed) +
             " pixels, the first at " + std::to_string(first));
    } else if (step == "note") {
      waitFor(step, [&] { return window.noted(); });
    } else if (step == "no-note") {
      waitFor(step, [&] { return !window.noted(); });
    } else if (step.rfind("place=", 0) == 0) {
      const std::vector<int> p = numbers(step.substr(6));
      window.place(p.at(0), p.at(1), p.at(2), p.at(3));
    } else if (step.rfind("placed=", 0) == 0) {
      const std::vector<int> p = numbers(step.substr(7));
      waitFor(step, [&] { return window.placement() == p; });
    } else if (step.rfind("shot=", 0) == 0) {
      int width, height;
      const std::vector<unsigned long> pixels = window.capture(width, height);
      QImage image(width, height, QImage::Format_RGB32);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          image.setPixel(x, y,
                         QRgb(0xff000000 | pixels[std::size_t(y) * width + x]));
      if (pixels.empty() || !image.save(QString::fromStdString(step.substr(5))))
        fail("cannot write " + step.substr(5));
    } else if (step.rfind("sh=", 0) == 0) {
      if (std::system(step.substr(3).c_str()) != 0) fail("failed: " + step);
    } else if (step == "close") {
      window.close();
    } else {
      fail("unknown step " + step);
    }
    since = Clock::now();
  }
  return 0;
}
