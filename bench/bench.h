#pragma once

#include <benchmark/benchmark.h>

#include <string>

#include "common/image.h"

struct Size {
  unsigned width, height;
};
// The default image and the images of 1920 x 1080 and 3840 x 2160 windows.
constexpr Size SIZES[] = {{200, 150}, {480, 270}, {960, 540}};

// "200x150"
std::string sizeName(Size size);
// "what/200x150"
std::string benchName(const std::string& what, Size size);

// Notes `what` as a row of the summary table, in the order first seen.
void addRow(const std::string& what);

// Registers fn(state, size, args...) as "what/200x150" and so on, one
// benchmark per size.
template <class Fn, class... Args>
void registerSizes(const std::string& what, Fn fn, const Args&... args) {
  addRow(what);
  for (Size size : SIZES)
    benchmark::RegisterBenchmark(benchName(what, size).c_str(), fn, size,
                                 args...);
}

// Reports pixels per second, given the pixels written in one iteration.
void countPixels(benchmark::State& state, double pixelsPerIteration);

// The rows under which the Many Triangles boxes are filled three ways.
extern const char* const RASTERIZER;
extern const char* const FILL_N_LIMIT;
extern const char* const PER_PIXEL;

void registerScenes();
void registerClear();
void registerManyTrianglesBoxes();
// The busiest scenes again, recorded as the window records them.
void registerRecording();

// A plain pixel array, and the straightforward write into it: one call
// the compiler cannot inline and two checks per pixel.
struct PixelArray {
  unsigned width, height;
  rgba8* pixels;
};
void putPixel(PixelArray& array, unsigned x, unsigned y, const rgba8& c);
