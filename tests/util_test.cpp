#include "common/util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

TEST(Random, LrandMaxIsTwoToThe31MinusOne) { EXPECT_EQ(lrand_max, 2147483647); }

// Range checks over many draws; the spread checks fail only if thousands of
// independent draws all land in one half, a chance of 2^-4999.
TEST(Random, DrandIsInTheUnitInterval) {
  std::vector<double> values(5000);
  for (double& v : values) v = drand();
  for (const double v : values) {
    ASSERT_GE(v, 0.0);
    ASSERT_LT(v, 1.0);
  }
  EXPECT_LT(*std::min_element(values.begin(), values.end()), 0.5);
  EXPECT_GE(*std::max_element(values.begin(), values.end()), 0.5);
}

TEST(Random, LrandCoversZeroToLrandMax) {
  std::vector<int> values(5000);
  for (int& v : values) v = lrand();
  for (const int v : values) {
    ASSERT_GE(v, 0);
    ASSERT_LE(v, lrand_max);
  }
  // A narrower generator (15 or 16 bits, say) would never reach the top half.
  EXPECT_LT(*std::min_element(values.begin(), values.end()), 1 << 30);
  EXPECT_GE(*std::max_element(values.begin(), values.end()), 1 << 30);
}

namespace {

// Interleaved draws as a scene makes them, after seedRandom(seed).
std::vector<double> drawsAfterSeed(std::uint32_t seed) {
  seedRandom(seed);
  std::vector<double> draws;
  for (int i = 0; i < 100; ++i) {
    draws.push_back(drand());
    draws.push_back(lrand());
  }
  return draws;
}

}  // namespace

TEST(Random, SeedRestartsTheSequence) {
  for (const std::uint32_t seed : {0u, 1u, 4294967295u}) {
    const std::vector<double> first = drawsAfterSeed(seed);
    drand();  // whatever came between does not matter
    EXPECT_EQ(drawsAfterSeed(seed), first) << "seed " << seed;
  }
  EXPECT_NE(drawsAfterSeed(1), drawsAfterSeed(2));
}

TEST(ProjectPath, IsTheSourceRoot) {
  const filesystem::path root = getProjectPath();
  // The configured root is written with forward slashes on every platform.
  EXPECT_EQ(root.str(filesystem::posix_path), DOTLOOM_TEST_SOURCE_DIR);
  EXPECT_TRUE(std::filesystem::is_regular_file(
      root.str(filesystem::native_path) + "/CMakeLists.txt"));
}
