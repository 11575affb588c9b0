#pragma once

// dotloom-check [line|triangle|circle]... [--cases FILE]... [--format F]
// [--output FILE] [--out DIR]: the whole program over a Draw, so that
// tests can run it in-process.

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "tools/check/runner.h"

namespace check {

// The cases of every file, in order, or the built-in ones when there are
// no files; false after reporting every bad line of every file, and every
// file that cannot be read as "PROGRAM: unable to read FILE: REASON".
// With `labels` (one per file), a good file's cases are named after its
// label instead of its path.
bool loadCases(const std::vector<std::string>& files, std::vector<Case>& cases,
               std::ostream& err, const std::string& program,
               const std::vector<std::string>& labels = {});

// Exit status: 0 when every case passes, 1 when any fails, 2 for a usage
// error, an unreadable or malformed case file, an unwritable DIR or a
// report that could not be written to `out`.
int runChecker(const std::vector<std::string>& args, const Draw& draw,
               std::ostream& out, std::ostream& err,
               std::chrono::milliseconds limit = TIME_LIMIT);

}  // namespace check
