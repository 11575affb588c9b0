// The bounding boxes of the 10000 random triangles of Many Triangles, as
// the starter triangle fills them, filled through the rasterizer's span
// fill (rectangle, whatever its triangle has become) and, the same boxes,
// through references that differ from it only in how a box is stored:
// - wmemset per row into a plain array of 32-bit pixels: the C library's
//   fastest store of a 32-bit value, without any check (the limit);
// - memset per row of one byte of the colour: the C library's fastest store
//   of all, without any check. It writes the right pixels only for a colour
//   whose four bytes are equal, so it measures the store, not a fill;
// - pixman_fill of each box, what a program would call instead;
// - a checked out-of-line write per pixel (the cost without spans).
// The speed ratios come from rounds in which the contenders take turns.
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cwchar>
#include <map>
#include <utility>
#include <vector>

#include "bench/bench.h"
#include "common/rasterizer2d.h"
#include "common/util.h"

const char* const RASTERIZER = "boxes: rectangle";
const char* const WMEMSET_LIMIT = "boxes: wmemset per row";
const char* const MEMSET_LIMIT = "boxes: memset per row";
const char* const PIXMAN = "boxes: pixman_fill";
const char* const PER_PIXEL = "boxes: per-pixel put";
const char* const PAIRED = "boxes: paired rounds";
const char* const TO_WMEMSET = "to wmemset";
const char* const TO_MEMSET = "to memset";
const char* const TO_PIXMAN = "to pixman";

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

// Each contender owns its pixels and fills all the boxes in one call.
class RasterizerFill {
 public:
  explicit RasterizerFill(Size size)
      : m_image(size.width, size.height), m_rast(m_image) {}
  void operator()(const std::vector<Triangle>& triangles) {
    for (const Triangle& t : triangles) {
      const Box b = boxOf(t);
      m_rast.color(t.r, t.g, t.b);
      m_rast.rectangle(b.xmin, b.ymin, b.xmax, b.ymax);
    }
  }
  const void* data() const { return m_image.data(); }

 private:
  Image m_image;
  Rasterizer2D m_rast;
};

// Where wchar_t is 32 bits wide (everywhere but Windows).
class WmemsetFill {
 public:
  explicit WmemsetFill(Size size)
      : m_width(size.width), m_array(std::size_t(size.width) * size.height) {}
  void operator()(const std::vector<Triangle>& triangles) {
    for (const Triangle& t : triangles) {
      const Box b = boxOf(t);
      const auto value = wchar_t(wordOf(b.color));
      for (int y = b.ymin; y <= b.ymax; ++y)
        std::wmemset(m_array.data() + b.xmin + std::size_t(y) * m_width, value,
                     (std::size_t(b.xmax - b.xmin) + 1));
    }
  }
  const void* data() const { return m_array.data(); }

 private:
  std::size_t m_width;
  std::vector<wchar_t> m_array;
};

class MemsetFill {
 public:
  explicit MemsetFill(Size size)
      : m_width(size.width), m_array(std::size_t(size.width) * size.height) {}
  void operator()(const std::vector<Triangle>& triangles) {
    for (const Triangle& t : triangles) {
      const Box b = boxOf(t);
      for (int y = b.ymin; y <= b.ymax; ++y)
        std::memset(m_array.data() + b.xmin + std::size_t(y) * m_width,
                    b.color.r,
                    sizeof(rgba8) * (std::size_t(b.xmax - b.xmin) + 1));
    }
  }
  const void* data() const { return m_array.data(); }

 private:
  std::size_t m_width;
  std::vector<rgba8> m_array;
};

class PixmanFill {
 public:
  explicit PixmanFill(Size size)
      : m_width(int(size.width)),
        m_bits(std::size_t(size.width) * size.height) {}
  void operator()(const std::vector<Triangle>& triangles) {
    for (const Triangle& t : triangles) {
      const Box b = boxOf(t);
      // The stride counts 32-bit words.
      pixman_fill(m_bits.data(), m_width, 32, b.xmin, b.ymin,
                  b.xmax - b.xmin + 1, b.ymax - b.ymin + 1, wordOf(b.color));
    }
  }
  const void* data() const { return m_bits.data(); }

 private:
  int m_width;
  std::vector<std::uint32_t> m_bits;
};

class PerPixelFill {
 public:
  explicit PerPixelFill(Size size)
      : m_pixels(std::size_t(size.width) * size.height),
        m_array{size.width, size.height, m_pixels.data()} {}
  void operator()(const std::vector<Triangle>& triangles) {
    for (const Triangle& t : triangles) {
      const Box b = boxOf(t);
      for (int y = b.ymin; y <= b.ymax; ++y)
        for (int x = b.xmin; x <= b.xmax; ++x)
          putPixel(m_array, unsigned(x), unsigned(y), b.color);
    }
  }
  const void* data() const { return m_pixels.data(); }

 private:
  std::vector<rgba8> m_pixels;
  PixelArray m_array;
};

template <class Fill>
void fillBoxes(benchmark::State& state, Size size) {
  const std::vector<Triangle>& triangles = trianglesFor(size);
  Fill fill(size);
  for (auto _ : state) {
    fill(triangles);
    benchmark::DoNotOptimize(fill.data());
    benchmark::ClobberMemory();
  }
  countPixels(state, pixelsIn(triangles));
}

template <class Fill>
double secondsToFill(Fill& fill, const std::vector<Triangle>& triangles) {
  const auto start = std::chrono::steady_clock::now();
  fill(triangles);
  benchmark::DoNotOptimize(fill.data());
  benchmark::ClobberMemory();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
      .count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n == 0 ? 0 : (values[(n - 1) / 2] + values[n / 2]) / 2;
}

// Separate benchmarks run seconds apart, while the load of other programs
// comes and goes; their ratios move by 20 % from run to run. Here each
// round fills the boxes once with the rasterizer and once with each
// reference, in turn, and the ratios are the medians of those of the
// rounds, so that every ratio compares fills made under the same load.
void pairedRounds(benchmark::State& state, Size size) {
  const std::vector<Triangle>& triangles = trianglesFor(size);
  RasterizerFill ours(size);
  WmemsetFill wmemsetFill(size);
  MemsetFill memsetFill(size);
  PixmanFill pixmanFill(size);
  std::vector<double> toWmemset, toMemset, toPixman;
  for (auto _ : state) {
    const double t = secondsToFill(ours, triangles);
    toWmemset.push_back(secondsToFill(wmemsetFill, triangles) / t);
    toMemset.push_back(secondsToFill(memsetFill, triangles) / t);
    toPixman.push_back(secondsToFill(pixmanFill, triangles) / t);
  }
  if (sizeof(wchar_t) == sizeof(std::uint32_t))
    state.counters[TO_WMEMSET] = median(toWmemset);
  state.counters[TO_MEMSET] = median(toMemset);
  state.counters[TO_PIXMAN] = median(toPixman);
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
  registerSizes(RASTERIZER, fillBoxes<RasterizerFill>);
  if (sizeof(wchar_t) == sizeof(std::uint32_t))
    registerSizes(WMEMSET_LIMIT, fillBoxes<WmemsetFill>);
  registerSizes(MEMSET_LIMIT, fillBoxes<MemsetFill>);
  registerSizes(PIXMAN, fillBoxes<PixmanFill>);
  // At 1920 x 1080 one call would take about 12 s.
  registerSizesUpTo(PER_PIXEL, SIZES[1], fillBoxes<PerPixelFill>);
  // Ratios only: not a row of the summary table.
  for (Size size : SIZES)
    benchmark::RegisterBenchmark(benchName(PAIRED, size).c_str(), pairedRounds,
                                 size);
}
