// What recording costs: the two busiest scenes drawn as their buttons run
// them in the window, with a record of every write in use; how long the
// window's views of the busiest record take to appear; and a drag step in
// the playground.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/bench.h"
#include "common/exercise/expected_picture.h"
#include "common/rasterizer2d.h"
#include "common/record/record_views.h"
#include "common/record/write_record.h"
#include "common/util.h"
#include "common/window/playground.h"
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

// What recording costs, as its ratio to drawing alone: rounds that draw
// the scene alone and recorded in turn, with the same random numbers, so
// that the machine's other load moves both alike; the median of the
// rounds' ratios.
void recordedToPlain(benchmark::State& state, Size size,
                     void (*scene)(Image&)) {
  Image image(size.width, size.height);
  WriteRecord record(image);
  std::vector<double> ratios;
  std::uint32_t seed = 0;
  const auto seconds = [&](bool recording) {
    seedRandom(seed);
    const auto start = std::chrono::steady_clock::now();
    if (recording) {
      record.restart();
      const Rasterizer2D::Recording active(record);
      scene(image);
    } else {
      scene(image);
    }
    benchmark::DoNotOptimize(image.data());
    benchmark::ClobberMemory();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                         start)
        .count();
  };
  for (auto _ : state) {
    ++seed;
    const double plain = seconds(false);
    ratios.push_back(seconds(true) / plain);
  }
  std::sort(ratios.begin(), ratios.end());
  state.counters["recorded/plain"] = ratios[ratios.size() / 2];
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

// E after Many Triangles: its 10000 triangles drawn by the definitions.
void expectedPicture(benchmark::State& state, Size size) {
  const ManyTrianglesRecord made(size);
  for (auto _ : state) {
    const ExpectedPicture expected(*made.record);
    benchmark::DoNotOptimize(expected.image().data());
  }
}

// D after Many Triangles: the writes of its 10000 triangles judged against
// the definitions, the first broken rule found and worded.
void differenceView(benchmark::State& state, Size size) {
  const ManyTrianglesRecord made(size);
  const WriteHistory history(*made.record);
  for (auto _ : state) {
    const Difference difference(*made.record, history);
    benchmark::DoNotOptimize(difference.image().data());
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

// One step of a drag in the playground: a corner of its triangle one
// pixel on, the triangle drawn again through the exercise, recorded and
// judged; within a frame (16 ms) at the default size.
void playgroundStep(benchmark::State& state, Size size) {
  Playground playground;
  playground.start(check::Shape::triangle, size.width, size.height);
  playground.draw(size.width, size.height);
  const check::Point corner = playground.handles().front();
  int step = 0;
  for (auto _ : state) {
    playground.move(0, {corner.x + step++ % 2, corner.y});
    playground.draw(size.width, size.height);
    benchmark::DoNotOptimize(playground.picture().data());
  }
}

}  // namespace

void registerRecording() {
  registerSizes("recorded: Many Lines", recorded, manyLines);
  registerSizes("recorded: Many Triangles", recorded, manyTriangles);
  // Ratios only: not rows of the summary table.
  for (Size size : SIZES) {
    benchmark::RegisterBenchmark(
        benchName("recorded to plain: Many Lines", size).c_str(),
        recordedToPlain, size, manyLines);
    benchmark::RegisterBenchmark(
        benchName("recorded to plain: Many Triangles", size).c_str(),
        recordedToPlain, size, manyTriangles);
  }
  registerSizes("views: overdraw map", overdrawMap);
  registerSizes("views: replay step back", replayStepBack);
  registerSizes("views: expected picture", expectedPicture);
  registerSizesUpTo("views: difference", SIZES[1], differenceView);
  registerSizesUpTo("playground: drag step", SIZES[1], playgroundStep);
}
