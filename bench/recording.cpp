// What recording costs: the two busiest scenes drawn as their buttons run
// them in the window, with a record of every write in use, the record made
// and freed each time.
#include "bench/bench.h"
#include "common/rasterizer2d.h"
#include "common/write_record.h"
#include "dotloom/dotloom.h"

namespace {

void recorded(benchmark::State& state, Size size, void (*scene)()) {
  image().resize(size.width, size.height);
  for (auto _ : state) {
    WriteRecord record(image());
    const Rasterizer2D::Recording recording(record);
    scene();
    benchmark::DoNotOptimize(record.writes().data());
    benchmark::ClobberMemory();
  }
}

}  // namespace

void registerRecording() {
  registerSizes("recorded: Many Lines", recorded, manyLines);
  registerSizes("recorded: Many Triangles", recorded, manyTriangles);
}
