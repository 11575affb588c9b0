// The lines of Many Lines without the scene around them: the same 1000
// random lines, made once per size, drawn again and again, so that the
// figure is the line loop's own. It times the line of
// common/rasterizer2d.cpp as it is, the learner's once changed, and so
// counts no pixels: how many it writes is the learner's too.
#include <map>
#include <utility>
#include <vector>

#include "bench/bench.h"
#include "common/rasterizer2d.h"
#include "common/util.h"

const char* const LINES = "lines: line";

namespace {

struct Line {
  int x0, y0, x1, y1;
};

const std::vector<Line>& linesFor(Size size) {
  static std::map<std::pair<unsigned, unsigned>, std::vector<Line>> made;
  std::vector<Line>& lines = made[{size.width, size.height}];
  if (lines.empty()) {
    lines.resize(1000);
    const auto x = [&] { return int(unsigned(lrand()) % size.width); };
    const auto y = [&] { return int(unsigned(lrand()) % size.height); };
    for (Line& l : lines) l = {x(), y(), x(), y()};
  }
  return lines;
}

void lines(benchmark::State& state, Size size) {
  const std::vector<Line>& lines = linesFor(size);
  Image image(size.width, size.height);
  Rasterizer2D rast(image);
  for (auto _ : state) {
    for (const Line& l : lines) rast.line(l.x0, l.y0, l.x1, l.y1);
    benchmark::DoNotOptimize(image.data());
    benchmark::ClobberMemory();
  }
}

}  // namespace

void registerManyLines() { registerSizes(LINES, lines); }
