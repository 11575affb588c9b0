// What recording costs: the two busiest scenes drawn as their buttons run
// them in the window, with a record of every write in use; and how long the
// window's views of the busiest record take to appear.
#include <memory>

#include "bench/bench.h"
#include "common/rasterizer2d.h"
#include "common/record_views.h"
#include "common/write_record.h"
#include "dotloom/scenes.h"

namespace {

// As the window records a scene: into the record of the scene before,
// whose memory is still there.
void recorded(benchmark::State& state, Size size, void (*scene)(Image&)) {
  Image image(size.width, size.height);
  WriteRecord record(image);
  for (auto _ : state) {
    record.restart();
    const Rasterizer2D::Recording recording(record);
    scene(image);
    benchmark::DoNotOptimize(record.writes().data());
    benchmark::ClobberMemory();
  }
}

// The record keeps its image by reference: it lives as long as the record.
struct ManyTrianglesRecord {
  explicit ManyTrianglesRecord(Size size)
      : image(size.width, size.height),
        record(std::make_unique<WriteRecord>(image)) {
    const Rasterizer2D::Recording recording(*record);
    manyTriangles(image);
  }
  Image image;
  std::unique_ptr<WriteRecord> record;
};

// O after Many Triangles: the counts and the map.
void overdrawMap(benchmark::State& state, Size size) {
  const ManyTrianglesRecord made(size);
  const WriteRecord* record = made.record.get();
  for (auto _ : state) {
    const WriteHistory history(*record);
    const Image map = overdrawPicture(*record, history);
    benchmark::DoNotOptimize(map.data());
  }
}

// Left from the end of Many Triangles' replay, the slowest step there is:
// every write but the last drawn again.
void replayStepBack(benchmark::State& state, Size size) {
  const ManyTrianglesRecord made(size);
  const WriteRecord* record = made.record.get();
  ReplayPicture replay(*record);
  const std::uint64_t end = record->steps();
  for (auto _ : state) {
    state.PauseTiming();
    replay.go(end);
    state.ResumeTiming();
    replay.go(end - 1);
    benchmark::DoNotOptimize(replay.image().data());
  }
}

}  // namespace

void registerRecording() {
  registerSizes("recorded: Many Lines", recorded, manyLines);
  registerSizes("recorded: Many Triangles", recorded, manyTriangles);
  registerSizes("views: overdraw map", overdrawMap);
  registerSizes("views: replay step back", replayStepBack);
}
