#pragma once

// What the grader writes for a class: grades.csv, grades.json, index.html
// with the class table, and for each student a JUnit file and, when its
// submission did not build, a page with the compiler's output. Every file
// is written by the grader itself, never by a student's process.

#include <string>
#include <vector>

#include "tools/check/formats.h"
#include "tools/grade/submissions.h"

namespace grade {

enum class Status {
  ok,
  doesNotCompile,
  buildTimedOut,
  noSource,
  notRegularFile,
  usesDefinitions,
  noResult
};
// "ok", "does not compile", "build timed out", "no rasterizer2d.cpp",
// "not a regular file", "uses the checker's definitions", "no result".
const char* statusText(Status status);

struct Grade {
  Student student;
  Status status = Status::noResult;
  // Why there are no results: the compiler's first error, or what the
  // checker did instead of reporting.
  std::string message;
  std::string buildLog;
  // How its processes were kept apart: "sandbox", "own user", "shared
  // user" (isolation.h).
  std::string isolation;
  // Its cases were drawn and judged: the report folder holds their
  // pictures.
  bool reported = false;
  std::vector<check::CaseResult> results;
  // Per exercise, passed of the class's cases (all failed unless ok).
  std::vector<check::Totals> totals;
};

// Passed and total cases over all exercises.
check::Totals overall(const Grade& g);

// The student's files, relative to the class folder.
std::string reportPage(const Grade& g);  // students/NAME/report/index.html
std::string junitFile(const Grade& g);   // students/NAME/junit.xml
// students/NAME/results.json, with --format gradescope.
std::string gradescopeFile(const Grade& g);

std::string gradesCsv(const std::vector<Grade>& grades);
std::string gradesJson(const std::vector<Grade>& grades);
std::string classPage(const std::vector<Grade>& grades);
std::string buildPage(const Grade& g);
std::string studentJunit(const Grade& g);
// Gradescope's results.json for the student.
std::string studentGradescope(const Grade& g);

}  // namespace grade
