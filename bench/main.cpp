// Runs the benchmarks, then prints one summary table and sets the Many
// Triangles boxes against their references, from medians when repeated.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "bench/bench.h"

std::string sizeName(Size size) {
  return std::to_string(size.width) + "x" + std::to_string(size.height);
}

std::string benchName(const std::string& what, Size size) {
  return what + "/" + sizeName(size);
}

namespace {

// The one list that addRow fills and printSummary walks. It is a static inside the function, so it
// is constructed on the first call, however early that comes.
std::vector<std::string>& rows() {
  static std::vector<std::string> rows;
  return rows;
}

}  // namespace

void addRow(const std::string& what) {
  if (std::find(rows().begin(), rows().end(), what) == rows().end())
    rows().push_back(what);
}

// Call it after the timing loop, when iterations() holds the full count. kIsRate divides the total
// by the elapsed time, so the counter reaches the reporter as pixels per second.
void countPixels(benchmark::State& state, double pixelsPerIteration) {
  state.counters["pixels"] =
      benchmark::Counter(pixelsPerIteration * double(state.iterations()),
                         benchmark::Counter::kIsRate);
}

namespace {

struct Result {
  double seconds = 0;  // per iteration
  double pixelsPerNs = 0;
  std::map<std::string, double> counters;

  // Zero when the benchmark has no such counter.
  double counter(const std::string& name) const {
    const auto found = counters.find(name);
    return found == counters.end() ? 0 : found->second;
  }
};

// Shows and keeps one result per benchmark: the median of the repetitions,
// or the single run when not repeated.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  // Plain text, so that a log or a pipe gets no colour codes.
  MedianReporter() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> kept;
    for (const Run& run : runs) {
      // A repeated benchmark is kept only through its median aggregate, so its single runs and the
      // other aggregates are dropped. Without repetitions there is no median, and the plain
      // iteration run is taken.
      if (run.error_occurred ||
          (run.repetitions > 1 ? !isMedian(run)
                               : run.run_type != Run::RT_Iteration))
        continue;
      kept.push_back(run);
      // function_name is the name given at registration, without the suffixes the library adds for
      // repetitions or aggregates, so result() finds it again through benchName.
      Result& result = m_results[run.run_name.function_name];
      // The adjusted time is per iteration but in the run's own unit. Dividing by the units in a
      // second undoes that: 2.5 in milliseconds becomes 2.5 / 1000 = 0.0025 s.
      result.seconds = run.GetAdjustedRealTime() /
                       benchmark::GetTimeUnitMultiplier(run.time_unit);
      for (const auto& [name, counter] : run.counters)
        result.counters[name] = counter.value;
      result.pixelsPerNs = result.counter("pixels") / 1e9;
    }
    if (!kept.empty()) ConsoleReporter::ReportRuns(kept);
  }

  // Zero when the benchmark did not run (filtered out).
  Result result(const std::string& what, Size size) const {
    const auto found = m_results.find(benchName(what, size));
    return found == m_results.end() ? Result{} : found->second;
  }

 private:
  static bool isMedian(const Run& run) {
    return run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
  }

  std::map<std::string, Result> m_results;
};

// "-" for a figure whose benchmarks did not run.
std::string figure(const char* format, double value, bool ran = true) {
  // Callers may pass a value already spoilt by a division by zero, as long as ran is false: it is
  // then never formatted.
  if (!ran) return "-";
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

void printSummary(const MedianReporter& results) {
  std::printf("\n%-26s", "milliseconds, pixels/ns");
  // 19 characters match the two columns below each size: 10 for the time, a space and 8 for the
  // speed.
  for (Size size : SIZES) std::printf(" %19s", sizeName(size).c_str());
  std::printf("\n");
  for (const std::string& what : rows()) {
    // A row is left out only when no size of it ran. One that ran at some sizes stays, with "-" at
    // the others.
    if (std::none_of(std::begin(SIZES), std::end(SIZES), [&](Size size) {
          return results.result(what, size).seconds > 0;
        }))
      continue;
    std::printf("%-26s", what.c_str());
    for (Size size : SIZES) {
      const Result r = results.result(what, size);
      std::printf(" %10s %8s",
                  figure("%.3f", 1e3 * r.seconds, r.seconds > 0).c_str(),
                  figure("%.2f", r.pixelsPerNs, r.pixelsPerNs > 0).c_str());
    }
    std::printf("\n");
  }
  std::printf(
      "The scene:, lines: and recorded: rows time line, triangle and circle "
      "as common/rasterizer2d.cpp\nhas them now: your own once you change "
      "them; pixels/ns only where the writes do not depend on them.\n");
}

void printRatios(const MedianReporter& results) {
  std::printf(
      "\nMany Triangles boxes, speed of the span fill (rectangle) relative "
      "to each reference (above 1: faster than it),\nmedians of rounds that "
      "take turns\n");
  std::printf("%-9s %12s %12s %12s %12s\n", "size", TO_WMEMSET, TO_MEMSET,
              TO_PIXMAN, "to put");
  for (Size size : SIZES) {
    // An absent counter reads as 0 and prints as "-", as for wmemset where wchar_t is not 32 bits
    // wide.
    const Result paired = results.result(PAIRED, size);
    const auto to = [&](const char* reference) {
      const double r = paired.counter(reference);
      return figure("%.2f", r, r > 0);
    };
    // Unlike the other three columns, this ratio compares two separate benchmarks, not paired
    // rounds. The per-pixel one is not registered for the largest size, so the last row shows "-"
    // here.
    const double ours = results.result(RASTERIZER, size).pixelsPerNs;
    const double put = results.result(PER_PIXEL, size).pixelsPerNs;
    std::printf("%-9s %12s %12s %12s %12s\n", sizeName(size).c_str(),
                to(TO_WMEMSET).c_str(), to(TO_MEMSET).c_str(),
                to(TO_PIXMAN).c_str(),
                figure("%.1f", ours / put, ours > 0 && put > 0).c_str());
  }
  const Size small = SIZES[0], large = SIZES[std::size(SIZES) - 1];
  // Cost is the inverse of speed, so large over small in cost is small over large in speed: 8
  // pixels/ns at the small size and 4 at the large one give 2.00, twice the cost per pixel.
  const auto costRatio = [&](const char* what) {
    const double a = results.result(what, small).pixelsPerNs;
    const double b = results.result(what, large).pixelsPerNs;
    return figure("%.2f", a / b, a > 0 && b > 0);
  };
  std::printf("cost per pixel at %s over %s: %s (wmemset per row: %s)\n",
              sizeName(large).c_str(), sizeName(small).c_str(),
              costRatio(RASTERIZER).c_str(), costRatio(WMEMSET_LIMIT).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize removes the flags it knows from argv; whatever is left ends the program before
  // anything runs.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Registration has to come before the run, and its order is the order of the summary's rows.
  registerScenes();
  registerClear();
  registerManyTrianglesBoxes();
  registerRecording();
  registerManyLines();

  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::fflush(stdout);
  printSummary(reporter);
  printRatios(reporter);
  return 0;
}
