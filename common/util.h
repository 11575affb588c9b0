#pragma once

#include <cstdint>

#include "external/filesystem/path.h"

// Largest value lrand() returns: 2^31 - 1.
extern const int lrand_max;

// Uniform in [0, 1), from the one process-wide engine.
double drand();
// Uniform in [0, lrand_max], from the same engine.
int lrand();
// Restarts the engine from `seed`: the draws that follow are the same on
// every run of the same build. The engine starts from the random device.
void seedRandom(std::uint32_t seed);

// The source root, fixed when the program is built.
filesystem::path getProjectPath();
