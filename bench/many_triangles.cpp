// Many Triangles fills the bounding boxes of 10000 random triangles. The
// same triangles go through the rasterizer and, with their boxes found the
// same way, through references that differ from it only in how a box is
// stored:
// - wmemset per row into a plain array of 32-bit pixels: the C library's
//   fastest store of a 32-bit value, without any check (the limit);
// - memset per row of one byte of the colour: the C library's fastest store
//   of all, without any check. It writes the right pixels only for a colour
//   whose four bytes are equal, so it measures the store, not a fill;
// - pixman_fill of each box, what a program would call instead;
// - a checked out-of-line write per pixel (the cost without spans).
#include <pixman.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <map>
#include <utility>
#include <vector>

#include "bench/bench.h"
#include "common/rasterizer2d.h"
#include "common/util.h"

const char* const RASTERIZER = "boxes: Rasterizer2D";
const char* const WMEMSET_LIMIT = "boxes: wmemset per row";
const char* const MEMSET_LIMIT = "boxes: memset per row";
const char* const PIXMAN = "boxes: pixman_fill";
const char* const PER_PIXEL = "boxes: per-pixel put";

namespace {

struct Triangle {
  int x[3], y[3];
  float r, g, b;
};

// Random vertices and colours as the scene draws them, made once per size
// so that every contender fills the very same boxes.
const std::vector<Triangle>& trianglesFor(Size size) {
  static std::map<std::pair<unsigned, unsigned>, std::vector<Triangle>> made;
  std::vector<Triangle>& triangles = made[{size.width, size.height}];
  if (triangles.empty()) {
    triangles.resize(10000);
    for (Triangle& t : triangles) {
      t.r = float(drand());
      t.g = float(drand());
      t.b = float(drand());
      for (int i = 0; i < 3; ++i) {
        t.x[i] = int(unsigned(lrand()) % size.width);
        t.y[i] = int(unsigned(lrand()) % size.height);
      }
    }
  }
  return triangles;
}

// The bounding box of a triangle as every contender finds it, with the
// colour as a pixel for the references.
struct Box {
  int xmin, ymin, xmax, ymax;
  rgba8 color;
};

std::uint8_t channel(float value) { return std::uint8_t(255.0f * value); }

Box boxOf(const Triangle& t) {
  const auto [xmin, xmax] = std::minmax({t.x[0], t.x[1], t.x[2]});
  const auto [ymin, ymax] = std::minmax({t.y[0], t.y[1], t.y[2]});
  return {
      xmin, ymin, xmax, ymax, {channel(t.r), channel(t.g), channel(t.b), 255}};
}

std::uint32_t wordOf(const rgba8& c) {
  std::uint32_t word;
  std::memcpy(&word, &c, sizeof word);
  return word;
}

double pixelsIn(const std::vector<Triangle>& triangles) {
  double pixels = 0;
  for (const Triangle& t : triangles) {
    const Box b = boxOf(t);
    pixels += double(b.xmax - b.xmin + 1) * (b.ymax - b.ymin + 1);
  }
  return pixels;
}

void rasterizer(benchmark::State& state, Size size) {
  const std::vector<Triangle>& triangles = trianglesFor(size);
  Image image(size.width, size.height);
  Rasterizer2D rast(image);
  for (auto _ : state) {
    for (const Triangle& t : triangles) {
      rast.color(t.r, t.g, t.b);
      rast.triangle(t.x[0], t.y[0], t.x[1], t.y[1], t.x[2], t.y[2]);
    }
    benchmark::DoNotOptimize(image.data());
    benchmark::ClobberMemory();
  }
  countPixels(state, pixelsIn(triangles));
}

// Where wchar_t is 32 bits wide (everywhere but Windows).
void wmemsetLimit(benchmark::State& state, Size size) {
  const std::vector<Triangle>& triangles = trianglesFor(size);
  std::vector<wchar_t> array(std::size_t(size.width) * size.height);
  for (auto _ : state) {
    for (const Triangle& t : triangles) {
      const Box b = boxOf(t);
      const auto value = wchar_t(wordOf(b.color));
      for (int y = b.ymin; y <= b.ymax; ++y)
        std::wmemset(array.data() + b.xmin + std::size_t(y) * size.width, value,
                     std::size_t(b.xmax - b.xmin + 1));
    }
    benchmark::DoNotOptimize(array.data());
    benchmark::ClobberMemory();
  }
  countPixels(state, pixelsIn(triangles));
}

void memsetLimit(benchmark::State& state, Size size) {
  const std::vector<Triangle>& triangles = trianglesFor(size);
  std::vector<rgba8> array(std::size_t(size.width) * size.height);
  for (auto _ : state) {
    for (const Triangle& t : triangles) {
      const Box b = boxOf(t);
      for (int y = b.ymin; y <= b.ymax; ++y)
        std::memset(array.data() + b.xmin + std::size_t(y) * size.width,
                    b.color.r,
                    sizeof(rgba8) * std::size_t(b.xmax - b.xmin + 1));
    }
    benchmark::DoNotOptimize(array.data());
    benchmark::ClobberMemory();
  }
  countPixels(state, pixelsIn(triangles));
}

void pixman(benchmark::State& state, Size size) {
  const std::vector<Triangle>& triangles = trianglesFor(size);
  std::vector<std::uint32_t> bits(std::size_t(size.width) * size.height);
  for (auto _ : state) {
    for (const Triangle& t : triangles) {
      const Box b = boxOf(t);
      // The stride counts 32-bit words.
      pixman_fill(bits.data(), int(size.width), 32, b.xmin, b.ymin,
                  b.xmax - b.xmin + 1, b.ymax - b.ymin + 1, wordOf(b.color));
    }
    benchmark::DoNotOptimize(bits.data());
    benchmark::ClobberMemory();
  }
  countPixels(state, pixelsIn(triangles));
}

void perPixel(benchmark::State& state, Size size) {
  const std::vector<Triangle>& triangles = trianglesFor(size);
  std::vector<rgba8> pixels(std::size_t(size.width) * size.height);
  PixelArray array{size.width, size.height, pixels.data()};
  for (auto _ : state) {
    for (const Triangle& t : triangles) {
      const Box b = boxOf(t);
      for (int y = b.ymin; y <= b.ymax; ++y)
        for (int x = b.xmin; x <= b.xmax; ++x)
          putPixel(array, unsigned(x), unsigned(y), b.color);
    }
    benchmark::DoNotOptimize(array.pixels);
    benchmark::ClobberMemory();
  }
  countPixels(state, pixelsIn(triangles));
}

void clear(benchmark::State& state, Size size) {
  Image image(size.width, size.height);
  for (auto _ : state) {
    image.clear();
    benchmark::DoNotOptimize(image.data());
    benchmark::ClobberMemory();
  }
  countPixels(state, double(size.width) * size.height);
}

}  // namespace

void registerClear() { registerSizes("clear", clear); }

void registerManyTrianglesBoxes() {
  registerSizes(RASTERIZER, rasterizer);
  if (sizeof(wchar_t) == sizeof(std::uint32_t))
    registerSizes(WMEMSET_LIMIT, wmemsetLimit);
  registerSizes(MEMSET_LIMIT, memsetLimit);
  registerSizes(PIXMAN, pixman);
  // At 1920 x 1080 one call would take about 12 s.
  registerSizesUpTo(PER_PIXEL, SIZES[1], perPixel);
}
