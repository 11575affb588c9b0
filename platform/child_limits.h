#pragma once

// What a child process may use and how it ended: one vocabulary for the
// work run in a child (child_process.h) and the programs run with limits
// (programs.h).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

struct ChildLimits {
  // Wall-clock time, after which the group is killed.
  std::chrono::milliseconds time{2000};
  // Memory in bytes: address space (Linux and other POSIX systems),
  // committed memory of the job (Windows). An allocation beyond it fails.
  // macOS does not enforce the address space: there the parent ends the
  // child once its memory footprint passes the limit (End::OutOfMemory).
  std::optional<std::uint64_t> memory;
  // Processor time; POSIX kills the child with SIGXCPU past it.
  std::optional<std::chrono::seconds> cpuTime;
  // Processes the child may start. POSIX counts them against all of the
  // user's processes (RLIMIT_NPROC), so there 0 means none for any user
  // but root, whom the limit does not bind; Windows counts the job's.
  std::optional<unsigned> processes;
  // Largest file the child may write, in bytes (POSIX: RLIMIT_FSIZE, the
  // child killed by SIGXFSZ beyond it; Windows has no such limit).
  std::optional<std::uint64_t> fileSize;
  // Bytes of output, of standard error and of what a work run in a child
  // prints kept; the rest is read and dropped, so that the child never
  // blocks on a full pipe.
  std::size_t outputLimit = std::size_t(1) << 20;
  std::size_t errorLimit = 65536;
  std::size_t printedLimit = 65536;
};

struct ChildResult {
  // OutOfMemory: stopped at the memory limit by the parent, where the
  // system does not make the allocation fail (macOS; Wine ignores a job's
  // limit).
  enum class End { Exited, Crashed, TimedOut, OutOfMemory, NotStarted };
  End end = End::NotStarted;
  // Exited: the exit status.
  int status = 0;
  // Crashed: "signal 11" (POSIX) or "exception 0xC0000005" (Windows);
  // NotStarted: why not.
  std::string why;
  std::string output;
  std::string errors;
  // A work run in a child (child_process.h): its standard output, which
  // is not its result.
  std::string printed;
};

}  // namespace platform
