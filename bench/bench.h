#pragma once

#include <benchmark/benchmark.h>

#include <iterator>
#include <string>

#include "common/image.h"

struct Size {
  unsigned width, height;
};
// The default image, the image of a 3840 x 2160 window at 4x zoom, and a
// full-HD image of 8 MB, larger than the caches of one core.
constexpr Size SIZES[] = {{200, 150}, {960, 540}, {1920, 1080}};

// "200x150"
std::string sizeName(Size size);
// "what/200x150"
std::string benchName(const std::string& what, Size size);

// Notes `what` as a row of the summary table, in the order first seen.
void addRow(const std::string& what);

// Registers fn(state, size, args...) as "what/200x150" and so on, one
// benchmark per size up to `largest`.
template <class Fn, class... Args>
void registerSizesUpTo(const std::string& what, Size largest, Fn fn,
                       const Args&... args) {
  addRow(what);
  for (Size size : SIZES) {
    benchmark::RegisterBenchmark(benchName(what, size).c_str(), fn, size,
                                 args...);
    if (size.width == largest.width && size.height == largest.height) break;
  }
}

// The same for every size.
template <class Fn, class... Args>
void registerSizes(const std::string& what, Fn fn, const Args&... args) {
  registerSizesUpTo(what, SIZES[std::size(SIZES) - 1], fn, args...);
}

// Reports pixels per second, given the pixels written in one iteration.
void countPixels(benchmark::State& state, double pixelsPerIteration);

// The rows under which the Many Triangles boxes are filled five ways.
extern const char* const RASTERIZER;
extern const char* const WMEMSET_LIMIT;
extern const char* const MEMSET_LIMIT;
extern const char* const PIXMAN;
extern const char* const PER_PIXEL;
// The benchmark whose counters TO_... are the rasterizer's speed relative
// to each reference, taken in rounds that take turns.
extern const char* const PAIRED;
extern const char* const TO_WMEMSET;
extern const char* const TO_MEMSET;
extern const char* const TO_PIXMAN;

void registerScenes();
void registerClear();
void registerManyTrianglesBoxes();
// The busiest scenes again, recorded as the window records them.
void registerRecording();
void registerManyLines();

// A plain pixel array, and the straightforward write into it: one call
// the compiler cannot inline and two checks per pixel.
struct PixelArray {
  unsigned width, height;
  rgba8* pixels;
};
void putPixel(PixelArray& array, unsigned x, unsigned y, const rgba8& c);
