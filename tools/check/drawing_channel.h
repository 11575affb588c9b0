#pragma once

// Cases drawn by one program and judged by another. dotloom-grade gives a
// student's program (a dotloom-check built with the student's primitives)
// the class's cases in a file: `dotloom-check --draw FILE`. The program
// draws each case in a child process of its own, as the checker does, and
// writes what each child sent and how it ended to platform::CHANNEL, case
// after case; the grader judges each as it comes (judgeDrawing), and makes
// every message, picture and file itself. So a student's program decides
// nothing but its pixels: what it prints is only its output, and a drawing
// that is not one of the next case's ends its reading.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "common/exercise/cases.h"
#include "tools/check/drawing.h"
#include "tools/check/summary.h"

namespace check {

// The cases as the file that --draw reads.
std::string encodeCases(const std::vector<Case>& cases);

// What `dotloom-check --draw FILE` does: 0 once every case of FILE is
// drawn and sent, 2 when FILE is not one of encodeCases.
int drawCases(const std::string& file, const Draw& draw);

// The judge's side of the channel: takes its bytes as they come, keeping
// at most one case's, and hands each case's summary and what its child
// printed (caseOutput) to `judged` in the order of `cases`.
class DrawingReader {
 public:
  using Judged = std::function<void(std::size_t index, Summary summary,
                                    const std::string& output)>;
  DrawingReader(const std::vector<Case>& cases, Judged judged);
  // False once the bytes are not the next case's drawing (malformed, too
  // long, or past the last case): nothing more is to be read.
  bool receive(const char* bytes, std::size_t size);
  // The cases judged so far.
  std::size_t judged() const { return m_next; }

 private:
  const std::vector<Case>& m_cases;
  Judged m_judged;
  std::string m_bytes;
  std::size_t m_next = 0;
};

}  // namespace check
