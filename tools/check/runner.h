#pragma once

// Runs the calls of one case in a child process with a time limit, so that
// a primitive that loops forever, fails a bounds check or crashes costs
// that case alone. The child also judges what the calls drew, within the
// same limits, and sends back only the case's summary.

#include <chrono>

#include "common/exercise/cases.h"
#include "platform/child_process.h"
#include "tools/check/drawing.h"
#include "tools/check/summary.h"

namespace check {

// The child's work for a case: draws and judges it and sends the summary.
// The program's main hands it to platform::runChildIfAsked too, where a
// child is a new process.
platform::ChildWork caseWork(const Draw& draw);

// Besides the time limit a case has 2 GiB of memory, 1 s of processor
// time more than its time, no processes of its own and files of at most
// 16 MiB; it runs in a process group of its own, killed as a whole.
constexpr std::chrono::milliseconds TIME_LIMIT{2000};
// The case judged (drawAndJudge) in a child process; when the calls do not
// all return, the summary's failure says why: "timed out", "check failed:
// y < height() (x 12, ...)", "crashed: signal 11", ...
Summary runCase(const Case& c, const Draw& draw,
                std::chrono::milliseconds limit = TIME_LIMIT);

}  // namespace check
