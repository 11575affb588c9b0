#pragma once

#include <string>

#include "common/image.h"

// The demo scenes. Each clears `image` to white and draws its picture into
// it at whatever size the image has (an empty image stays empty), taking
// random colours and positions from the shared engine of common/util.h.
void fewLines(Image& image);
void manyLines(Image& image);
void oneTriangle(Image& image);
void manyTriangles(Image& image);
void someCircles(Image& image);
void rainbow(Image& image);
void drawClock(Image& image);
void special(Image& image);

struct Scene {
  const char* label;  // the text of its button
  void (*draw)(Image& image);
};

// Every scene, in button order. The window makes a button of each row;
// the tests, the benchmarks and dotloom-render go through the same rows.
inline constexpr Scene SCENES[] = {
    {"Few Lines", fewLines},       {"Many Lines", manyLines},
    {"One Triangle", oneTriangle}, {"Many Triangles", manyTriangles},
    {"Some Circles", someCircles}, {"Rainbow", rainbow},
    {"Clock", drawClock},          {"Special", special},
};

// The row labelled `label`, or nullptr.
const Scene* findScene(const std::string& label);

// The clock face at the given local time of day.
void drawClockAt(Image& image, int hour, int minute, int second);
// drawClock shows the current local time, or the time fixed here (for
// pictures that must come out the same every time) until it is released.
void fixClockTime(int hour, int minute, int second);
void releaseClockTime();
