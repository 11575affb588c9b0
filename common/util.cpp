#include "common/util.h"

#include <random>

extern const int lrand_max = 2147483647;

namespace {

// One engine for the whole process, seeded once from the random device.
std::random_device rd;
std::mt19937 mt(rd());
std::uniform_real_distribution<double> distd(0.0, 1.0);
std::uniform_int_distribution<int> disti(0, lrand_max);

}  // namespace

double drand() { return distd(mt); }

int lrand() { return disti(mt); }

void seedRandom(std::uint32_t seed) {
  mt.seed(seed);
  // Neither keeps state between draws today; resetting says they must not.
  distd.reset();
  disti.reset();
}

filesystem::path getProjectPath() {
  return filesystem::path(DOTLOOM_PROJECT_ROOT);
}
