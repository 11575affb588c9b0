#pragma once

// What the definitions say about one pixel of one call, for a readout
// under the mouse: whether a correct primitive writes it, and why, in the
// words the checker's messages use.

#include <string>

#include "common/exercise/cases.h"

namespace check {

// "written: pixel (12, 5): one pixel per column, and (12, 5) is the
// nearest", "written: pixel (0, 2) lies on a left edge, which the
// triangle owns", "not written: pixel (3, 2) lies outside the triangle".
std::string definitionSays(const Call& call, const Point& p);

}  // namespace check
