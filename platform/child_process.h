#pragma once

// Running a piece of work in a child process with limits, so that work
// which loops, crashes or eats memory costs that child alone.
//
// The child and everything it starts run together, as one process group
// (POSIX) or one job object (Windows): at the time limit, once the child
// has ended, and when the parent is interrupted (SIGINT, SIGTERM, SIGHUP,
// SIGQUIT; Ctrl+C or the console closing on Windows) the whole group is
// killed, so nothing outlives the call. The parent waits for the child's end,
// not for the end of its output: a process the child started cannot hold it up.
//
// One child runs at a time in a process, from one thread (programs.h runs
// several programs at once).
//
// POSIX: child_process_posix.cpp, where the child is a fork of the caller.
// Windows: child_process_windows.cpp, where the child is this program
// started again with a hidden argument; its main must hand that to
// runChildIfAsked first thing.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/child_limits.h"

namespace platform {

// Where the child's work sends its result to the parent.
class ChildOutput {
 public:
  explicit ChildOutput(std::intptr_t channel) : m_channel(channel) {}
  // Writes all of `bytes`; false once the parent has stopped reading.
  bool write(const void* bytes, std::size_t size);

 private:
  std::intptr_t m_channel;
};

struct ChildWork {
  // Names the work across processes: on Windows the new process finds the
  // work by this name among those its main gives runChildIfAsked, so the
  // same name must stand for the same function there.
  std::string name;
  // Runs in the child on the parent's input; its result is the child's
  // exit status. Its standard output and error go to the parent too
  // (ChildResult::printed and errors), never to the parent's own.
  using Run = std::function<int(const std::string& input, ChildOutput& output)>;
  Run run;
};

// Runs `work` on `input` in a child process within `limits` and returns
// once the child and every process it started have ended.
ChildResult runChild(const ChildWork& work, const std::string& input,
                     const ChildLimits& limits);

// When this process was started by runChild as a child (on Windows), runs
// the work of that name from `works` and ends the process with its status.
// Otherwise, and always on POSIX, it returns at once.
// `args` are the program's (arguments.h), its name first.
void runChildIfAsked(const std::vector<std::string>& args,
                     const std::vector<ChildWork>& works);

}  // namespace platform
