#pragma once

#include "external/filesystem/path.h"

// Largest value lrand() returns: 2^31 - 1.
extern const int lrand_max;

// Uniform in [0, 1), from the one process-wide engine.
double drand();
// Uniform in [0, lrand_max], from the same engine.
int lrand();

// The source root, fixed when the program is built.
filesystem::path getProjectPath();
