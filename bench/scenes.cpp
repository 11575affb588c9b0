// Each scene's whole drawing work, on the framebuffer of a real (hidden)
// window resized to the size under test.
#include <cmath>

#include "bench/bench.h"
#include "dotloom/dotloom.h"

namespace {

// Expected bounding box span of three uniform values in 0 ... n - 1,
// pixels included: 1 + E[max] - E[min].
double expectedBoxSide(unsigned n) {
  double maximum = 0, minimum = 0;
  for (unsigned m = 1; m < n; ++m) {
    maximum += 1 - std::pow(double(m) / n, 3);
    minimum += std::pow(double(n - m) / n, 3);
  }
  return 1 + maximum - minimum;
}

// A first-octant line from x0 to x1 writes max(x1 - x0, 0) + 1 pixels;
// for uniform x0, x1 in 0 ... n - 1 that is 1 + (n^2 - 1) / (6 n).
double expectedLineWrites(unsigned n) {
  return 1 + (double(n) * n - 1) / (6.0 * n);
}

struct Scene {
  const char* name;
  void (*draw)();
  // Pixels written besides the clear, on average for random scenes. The
  // few short lines, arcs and clock hands are not counted.
  double (*writes)(Size size);
};

double none(Size) { return 0; }
double wholeImage(Size size) { return double(size.width) * size.height; }

const Scene SCENES[] = {
    {"Few Lines", fewLines, none},
    {"Many Lines", manyLines,
     [](Size size) { return 1000 * expectedLineWrites(size.width); }},
    {"One Triangle", oneTriangle,
     [](Size size) {
       return expectedBoxSide(size.width) * expectedBoxSide(size.height);
     }},
    {"Many Triangles", manyTriangles,
     [](Size size) {
       return 10000 * expectedBoxSide(size.width) *
              expectedBoxSide(size.height);
     }},
    {"Some Circles", someCircles, none},
    {"Rainbow", rainbow, wholeImage},
    {"Clock", drawClock, none},
    {"Special", special, wholeImage},
};

void runScene(benchmark::State& state, Size size, const Scene& scene) {
  image().resize(size.width, size.height);
  for (auto _ : state) {
    scene.draw();
    benchmark::DoNotOptimize(image().data());
    benchmark::ClobberMemory();
  }
  countPixels(state, wholeImage(size) + scene.writes(size));
}

}  // namespace

void registerScenes() {
  for (const Scene& scene : SCENES) registerSizes(scene.name, runScene, scene);
}
