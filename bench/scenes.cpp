// Each scene's whole drawing work, on an image of the size under test.
#include "dotloom/scenes.h"

#include <cmath>
#include <map>
#include <string>

#include "bench/bench.h"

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

using Writes = double (*)(Size size);

double wholeImage(Size size) { return double(size.width) * size.height; }

// Pixels written besides the clear, on average for random scenes, by label.
// A scene not listed counts only the clear: few short lines, arcs and clock
// hands are not worth counting.
const std::map<std::string, Writes> WRITES = {
    {"Many Lines",
     [](Size size) { return 1000 * expectedLineWrites(size.width); }},
    {"One Triangle",
     [](Size size) {
       return expectedBoxSide(size.width) * expectedBoxSide(size.height);
     }},
    {"Many Triangles",
     [](Size size) {
       return 10000 * expectedBoxSide(size.width) *
              expectedBoxSide(size.height);
     }},
    {"Rainbow", wholeImage},
    {"Special", wholeImage},
};

double writes(const Scene& scene, Size size) {
  const auto found = WRITES.find(scene.label);
  return found == WRITES.end() ? 0 : found->second(size);
}

void runScene(benchmark::State& state, Size size, const Scene& scene) {
  Image image(size.width, size.height);
  for (auto _ : state) {
    scene.draw(image);
    benchmark::DoNotOptimize(image.data());
    benchmark::ClobberMemory();
  }
  countPixels(state, wholeImage(size) + writes(scene, size));
}

}  // namespace

void registerScenes() {
  for (const Scene& scene : SCENES) registerSizes(scene.label, runScene, scene);
}
