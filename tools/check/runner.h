#pragma once

// Runs the calls of one case in a child process with a time limit, so that
// a primitive that loops forever, fails a bounds check or crashes costs
// that case alone. The child also judges what the calls drew, within the
// same limits, and sends back only the case's summary.

#include <chrono>

#include "tools/check/cases.h"
#include "tools/check/drawing.h"
#include "tools/check/summary.h"

namespace check {

constexpr std::chrono::milliseconds TIME_LIMIT{2000};
// The case judged (drawAndJudge) in a child process; when the calls do not
// all return, the summary's failure says why: "timed out", "check failed:
// y < height() (x 12, ...)", "crashed: signal 11", ...
Summary runCase(const Case& c, const Draw& draw,
                std::chrono::milliseconds limit = TIME_LIMIT);

}  // namespace check
