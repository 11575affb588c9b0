#pragma once

// Builds one student's rasterizer2d.cpp, alone, into a dotloom-check of
// its own: one compile and one link against the kit, in a build folder of
// its own. A second build of the same file with the same kit reuses the
// first, and its verdict.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/programs.h"
#include "tools/grade/isolation.h"
#include "tools/grade/kit.h"

namespace grade {

struct Build {
  enum Status { ok, doesNotCompile, timedOut, usesDefinitions };
  Status status = doesNotCompile;
  std::string checker;     // the program, when ok
  std::string firstError;  // "rasterizer2d.cpp:3:1: error: ...", when not
  std::string log;         // what the compiler and linker said
};

// Processes a build or a checker may start beyond those its user runs
// already. The count is of all of the user's processes: the student's
// alone when it has an id of its own, else also those of other students'
// builds and checkers running at the same time (--user): room enough for
// them, and still an end to a fork bomb.
constexpr unsigned PROCESSES = 256;

// Source files larger than this are refused.
constexpr std::size_t MAX_SOURCE = 1 << 20;

// A student's source as read, `relative` below the class folder, without
// following links. Only a regular file of one name and at most MAX_SOURCE
// bytes is read; any other is refused, saying why ("alice.cpp is a
// symbolic link"): a link could lead anywhere that the grader may read,
// and a second name to another student's file.
struct Submission {
  std::string text;
  std::string refused;      // empty when read
  bool notRegular = false;  // refused as not a regular file
};
Submission readSubmission(const std::string& classFolder,
                          const std::string& relative);

// The compiler's output is kept up to this, then cut with a line that
// says so.
constexpr std::size_t MAX_LOG = std::size_t(256) << 10;
// The program built, its name in the scratch and build folders, and the
// largest taken.
constexpr const char* PROGRAM = "dotloom-check";
constexpr std::size_t MAX_PROGRAM = std::size_t(256) << 20;

// `text` is the student's source, `folder` its build folder, which only
// the grader writes: the source's copy, the program built and its stamp.
// The compiler runs as `user`, when there is one, in the scratch folder
// (in its sandbox, when it has one), which alone it may write; the program
// built there is copied into the build folder.
Build buildStudent(const Kit& kit, const std::string& text,
                   const std::string& folder, const Scratch& scratch,
                   std::chrono::seconds timeLimit,
                   const std::optional<platform::User>& user);

// The first symbol in `symbols` (what `nm -u -C` lists of the student's
// object) of the checker's own definitions of the primitives, which the
// kit holds for the judge: "check::expectLine(int, int, int, int)"; ""
// when it uses none.
std::string definitionUsed(const std::string& symbols);

// `text` with the build folder left out of its file names.
std::string withoutFolder(std::string text, const std::string& folder);
// The first line of a compiler's output that reports an error.
std::string firstError(const std::string& log);

}  // namespace grade
