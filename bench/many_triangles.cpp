// Many Triangles fills the bounding boxes of 10000 random triangles. The
// same triangles go through the rasterizer and, with their boxes found the
// same way, through two references that differ from it only in how a row is
// stored: std::fill_n into a plain array (the limit: the same stores without
// any check) and a checked out-of-line write per pixel (the cost without
// spans).
#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "bench/bench.h"
#include "common/rasterizer2d.h"
#include "common/util.h"

const char* const RASTERIZER = "boxes: Rasterizer2D";
const char* const FILL_N_LIMIT = "boxes: std::fill_n limit";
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

void fillLimit(benchmark::State& state, Size size) {
  const std::vector<Triangle>& triangles = trianglesFor(size);
  std::vector<rgba8> array(std::size_t(size.width) * size.height);
  for (auto _ : state) {
    for (const Triangle& t : triangles) {
      const Box b = boxOf(t);
      for (int y = b.ymin; y <= b.ymax; ++y)
        std::fill_n(array.data() + b.xmin + std::size_t(y) * size.width,
                    b.xmax - b.xmin + 1, b.color);
    }
    benchmark::DoNotOptimize(array.data());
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
  registerSizes(FILL_N_LIMIT, fillLimit);
  registerSizes(PER_PIXEL, perPixel);
}
