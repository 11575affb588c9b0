#pragma once

// Runs the calls of one case in a child process with a time limit, so that
// a primitive that loops forever, fails a bounds check or crashes costs
// that case alone. The child only draws: it sends back how often it wrote
// each pixel, and the judging is done here, from that and from how the
// child ended. A program that draws cases for another to judge (the
// grader's student programs, drawing_channel.h) sends the same.

#include <chrono>

#include "common/exercise/cases.h"
#include "platform/child_process.h"
#include "tools/check/drawing.h"
#include "tools/check/summary.h"

namespace check {

// A case as a child's input: its shape, then for each call its shape and
// arguments, as numbers; and back.
std::string encodeCase(const Case& c);
Case decodeCase(const std::string& input);

// The child's work for a case: draws it and sends the drawing.
// The program's main hands it to platform::runChildIfAsked too, where a
// child is a new process.
platform::ChildWork caseWork(const Draw& draw);

// Besides the time limit a case has 2 GiB of memory, 1 s of processor
// time more than its time, no processes of its own and files of at most
// 16 MiB; it runs in a process group of its own, killed as a whole.
constexpr std::chrono::milliseconds TIME_LIMIT{2000};
// The case drawn in a child process, as the child ended.
platform::ChildResult drawCase(const Case& c, const Draw& draw,
                               std::chrono::milliseconds limit = TIME_LIMIT);
// The case judged on what a child that drew it sent and how it ended; when
// the calls did not all return, the summary's failure says why: "timed
// out", "check failed: y < height() (x 12, ...)", "crashed: signal 11", ...
Summary judgeDrawing(const Case& c, const platform::ChildResult& child);
// What a program drawing cases printed is kept up to this on its standard
// output and on its standard error each; it changes nothing of a verdict.
constexpr std::size_t MAX_OUTPUT = std::size_t(64) << 10;
// `printed`, then `errors`, each cut at MAX_OUTPUT with a line that says so.
std::string outputOf(const std::string& printed, const std::string& errors);
// What the child that drew a case printed, as outputOf, less the line of
// its standard error that the case's failure already says.
std::string caseOutput(const platform::ChildResult& child);
// What the children of a run of cases printed, each case's caseOutput
// under its label: "steep:\n...". Kept up to MAX_OUTPUT in all.
class CaseOutputs {
 public:
  void add(const std::string& label, const std::string& output);
  // All of it, cut at MAX_OUTPUT with a line that says so.
  std::string text() const;

 private:
  std::string m_text;
};
// The case drawn in a child process and judged.
Summary runCase(const Case& c, const Draw& draw,
                std::chrono::milliseconds limit = TIME_LIMIT);

}  // namespace check
