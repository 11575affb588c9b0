#pragma once

// The checker's results for programs: JSON, JUnit XML and TAP 13, written
// from a summary of each case's verdict. The text a person reads is
// report.h's.

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tools/check/report.h"

namespace check {

enum class Format { text, json, junit, tap, gradescope };
// "text", "json", "junit", "tap" or "gradescope"; false for anything else.
bool parseFormat(const std::string& name, Format& format);

// What the formats say about one case.
struct CaseResult {
  std::string exercise;            // "line"
  std::string name;                // "line octant 2"
  std::vector<std::string> calls;  // "line(10, 10, 13, 19)"
  bool pass = false;
  unsigned points = 1;  // what passing is worth
  std::size_t missing = 0, extra = 0, twice = 0;
  // The first pixel of each kind, lowest row first, then leftmost.
  std::optional<Point> firstMissing, firstExtra, firstTwice;
  // Why it failed, one line; "" when it passed.
  std::string message;

  // The points it earned: all of them, or none.
  unsigned earned() const { return pass ? points : 0; }
};
CaseResult resultOf(const Verdict& v);

// Points earned and the most there are, over all cases.
struct Points {
  unsigned earned = 0, most = 0;
};
Points pointsOf(const std::vector<CaseResult>& results);

// One object per case, totals per exercise and over all.
void writeJson(std::ostream& out, const std::vector<CaseResult>& results);
// One testsuite per exercise, one testcase per case, a failure with the
// message; `name` names the whole (the program, or a student), and each
// testcase's class is "NAME.EXERCISE".
void writeJunit(std::ostream& out, const std::vector<CaseResult>& results,
                const std::string& name);
// TAP version 13: a test line per case, a YAML block after each failure.
void writeTap(std::ostream& out, const std::vector<CaseResult>& results);
// The text's last lines, the verdict a learner reads first: one line per
// exercise with cases, "line      FAIL  7 of 20 cases passed; first
// failed: line octant 2: end point (13, 19) not written", then "8 passed,
// 48 failed".
void writeTextTotals(std::ostream& out, const std::vector<CaseResult>& results);
// What Gradescope's autograder reads as results.json: the score, and per
// case its name, score, max_score, status ("passed", "failed") and output
// (why it failed). `output` is said of the whole.
void writeGradescope(std::ostream& out, const std::vector<CaseResult>& results,
                     const std::string& output = "");

// Passed and total cases of one exercise, in the order line, triangle,
// circle; exercises without cases are left out.
struct Totals {
  std::string exercise;
  std::size_t passed = 0, total = 0;
};
std::vector<Totals> totalsByExercise(const std::vector<CaseResult>& results);

}  // namespace check
