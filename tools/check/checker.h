#pragma once

// dotloom-check [line|triangle|circle]... [--cases FILE] [--out DIR]: the
// whole program over a Draw, so that tests can run it in-process.

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "tools/check/runner.h"

namespace check {

// Exit status: 0 when every case passes, 1 when any fails, 2 for a usage
// error, an unreadable or malformed case file, an unwritable DIR or a
// report that could not be written to `out`.
int runChecker(const std::vector<std::string>& args, const Draw& draw,
               std::ostream& out, std::ostream& err,
               std::chrono::milliseconds limit = TIME_LIMIT);

}  // namespace check
