// Runs every benchmark, then sets the Many Triangles boxes against their two
// references, from the medians when repeated.
#include <cstdio>
#include <iterator>
#include <limits>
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

void countPixels(benchmark::State& state, double pixelsPerIteration) {
  state.counters["pixels"] =
      benchmark::Counter(pixelsPerIteration * double(state.iterations()),
                         benchmark::Counter::kIsRate);
}

namespace {

// The console table, and each benchmark's pixel rate kept for the ratios:
// the median of the repetitions, or the single run.
class RateReporter : public benchmark::ConsoleReporter {
 public:
  // Plain text, so that a log or a pipe gets no colour codes.
  RateReporter() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const bool median =
          run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      const auto pixels = run.counters.find("pixels");
      if (run.error_occurred || pixels == run.counters.end() ||
          !(median || run.run_type == Run::RT_Iteration))
        continue;
      Rate& rate = m_rates[run.run_name.function_name];
      if (median || !rate.median) rate = {pixels->second.value, median};
    }
  }

  // Pixels per nanosecond; 0 when the benchmark did not run.
  double pixelsPerNs(const std::string& name) const {
    const auto rate = m_rates.find(name);
    return rate == m_rates.end() ? 0 : rate->second.perSecond / 1e9;
  }

 private:
  struct Rate {
    double perSecond = 0;
    bool median = false;
  };
  std::map<std::string, Rate> m_rates;
};

// "-" for a figure whose benchmark did not run (filtered out).
std::string figure(const char* format, double value) {
  if (!(value > 0) || value == std::numeric_limits<double>::infinity())
    return "-";
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

void printRatios(const RateReporter& rates) {
  std::printf(
      "\nMany Triangles boxes in pixels per ns; time ratio: %s time over "
      "%s time (at most 1: at least as fast)\n",
      RASTERIZER, FILL_N_LIMIT);
  std::printf("%-9s %12s %17s %13s %11s %15s\n", "size", RASTERIZER,
              FILL_N_LIMIT, PER_PIXEL, "time ratio", "faster than put");
  for (Size size : SIZES) {
    const double ours = rates.pixelsPerNs(boxesName(RASTERIZER, size));
    const double limit = rates.pixelsPerNs(boxesName(FILL_N_LIMIT, size));
    const double put = rates.pixelsPerNs(boxesName(PER_PIXEL, size));
    std::printf("%-9s %12s %17s %13s %11s %15s\n", sizeName(size).c_str(),
                figure("%.2f", ours).c_str(), figure("%.2f", limit).c_str(),
                figure("%.2f", put).c_str(),
                figure("%.2f", limit / ours).c_str(),
                figure("%.1fx", ours / put).c_str());
  }
  const Size small = SIZES[0], large = SIZES[std::size(SIZES) - 1];
  std::printf(
      "cost per pixel at %s over %s: %s\n", sizeName(large).c_str(),
      sizeName(small).c_str(),
      figure("%.2f", rates.pixelsPerNs(boxesName(RASTERIZER, small)) /
                         rates.pixelsPerNs(boxesName(RASTERIZER, large)))
          .c_str());
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  registerClear();
  registerManyTrianglesBoxes();

  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  printRatios(reporter);
  return 0;
}
