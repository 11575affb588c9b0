#pragma once

// The dotloom window as another X client sees and works it, for the
// drivers that use it as a person would (window_session/window_driver.cpp,
// live/live_driver.cpp).

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <string>
#include <vector>

namespace xclient {

// The mapped top-level window of class "dotloom", or None.
inline Window dotloomWindow(Display* display) {
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  Window found = None;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent,
                  &children, &count))
    return None;
  for (unsigned i = 0; i < count && found == None; ++i) {
    XClassHint hint{};
    XWindowAttributes attributes;
    if (!XGetClassHint(display, children[i], &hint)) continue;
    if (std::string(hint.res_class ? hint.res_class : "") == "dotloom" &&
        XGetWindowAttributes(display, children[i], &attributes) &&
        attributes.map_state == IsViewable)
      found = children[i];
    XFree(hint.res_name);
    XFree(hint.res_class);
  }
  XFree(children);
  return found;
}

// The window's pixels, row by row from the top, as 0xRRGGBB; none when it
// cannot be read (it has just gone).
inline std::vector<unsigned long> pixelsOf(Display* display, Window window,
                                           int& width, int& height) {
  width = height = 0;
  XWindowAttributes attributes;
  if (window == None || !XGetWindowAttributes(display, window, &attributes))
    return {};
  XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width),
                            unsigned(attributes.height), AllPlanes, ZPixmap);
  if (!image) return {};
  width = attributes.width;
  height = attributes.height;
  std::vector<unsigned long> pixels;
  pixels.reserve(std::size_t(width) * std::size_t(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixels.push_back(XGetPixel(image, x, y) & 0xffffff);
  XDestroyImage(image);
  return pixels;
}

// Pixels from x0 to x1 (inclusive) along a row.
struct Run {
  int x0, x1;
};

// The runs of dark pixels (every channel below 128) at least 10 wide along
// row y of pixels as pixelsOf reads them: how a button shows on screen.
inline std::vector<Run> darkRuns(const std::vector<unsigned long>& pixels,
                                 int width, int y) {
  const auto dark = [](unsigned long pixel) {
    return (pixel >> 16 & 0xff) < 128 && (pixel >> 8 & 0xff) < 128 &&
           (pixel & 0xff) < 128;
  };
  std::vector<Run> runs;
  int start = -1;
  for (int x = 0; x <= width; ++x) {
    const bool inside = x < width && dark(pixels[std::size_t(y) * width + x]);
    if (inside && start < 0) start = x;
    if (!inside && start >= 0) {
      if (x - start >= 10) runs.push_back({start, x - 1});
      start = -1;
    }
  }
  return runs;
}

// Moves the pointer to (x, y) of the window.
inline void movePointer(Display* display, Window window, int x, int y) {
  int rootX, rootY;
  Window child;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y,
                        &rootX, &rootY, &child);
  XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
  XSync(display, False);
}

// Presses the left button and lets it go where the pointer is.
inline void click(Display* display) {
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XSync(display, False);
}

// Presses a key and lets it go, in the window that has the keyboard.
inline void pressKey(Display* display, KeySym key) {
  const KeyCode code = XKeysymToKeycode(display, key);
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  XSync(display, False);
}

// The window's title as the program set it, in UTF-8.
inline std::string titleOf(Display* display, Window window) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string text;
  if (XGetWindowProperty(display, window,
                         XInternAtom(display, "_NET_WM_NAME", False), 0, 4096,
                         False, XInternAtom(display, "UTF8_STRING", False),
                         &type, &format, &count, &after, &data) == Success &&
      data) {
    text.assign(reinterpret_cast<const char*>(data), count);
    XFree(data);
  }
  return text;
}

// Asks the window to close, as a window manager does.
inline void askToClose(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] =
      long(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
}

}  // namespace xclient
