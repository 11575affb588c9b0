// Each scene's whole drawing work, on an image of the size under test.
#include "dotloom/scenes.h"

#include <map>
#include <string>

#include "bench/bench.h"

namespace {

double wholeImage(Size size) { return double(size.width) * size.height; }

// Pixels written besides the clear, by label, for the scenes drawn with
// rectangles alone: Rainbow and Special write the whole image. The others
// draw with line, triangle and circle, the exercises, so what they write
// is the learner's: their rows give the time alone.
using Writes = double (*)(Size size);
const std::map<std::string, Writes> WRITES = {
    {"Rainbow", wholeImage},
    {"Special", wholeImage},
};

void runScene(benchmark::State& state, Size size, const Scene& scene) {
  Image image(size.width, size.height);
  for (auto _ : state) {
    scene.draw(image);
    benchmark::DoNotOptimize(image.data());
    benchmark::ClobberMemory();
  }
  const auto writes = WRITES.find(scene.label);
  if (writes != WRITES.end())
    countPixels(state, wholeImage(size) + writes->second(size));
}

}  // namespace

void registerScenes() {
  for (const Scene& scene : SCENES)
    registerSizes(std::string("scene: ") + scene.label, runScene, scene);
}
