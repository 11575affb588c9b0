#pragma once

// The system calls that tests outside tests/platform need, so that they
// include no system header: a file size limit, as a full disk, and a
// write to standard error that a signal handler may make, a report at an
// abort.
// test_system_posix.cpp, test_system_windows.cpp.

#include <cstdint>

// While it lives, a file grows to at most `bytes` bytes and a write beyond
// fails (POSIX: RLIMIT_FSIZE with SIGXFSZ ignored); the limit and the
// signal's handling come back at its end. Windows has no such limit:
// active() is false there.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::uint64_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  bool active() const { return m_active; }

 private:
  bool m_started = false, m_active = false;
  std::uint64_t m_soft = 0, m_hard = 0;
  void (*m_handler)(int) = nullptr;
};

// Writes `text` to standard error at once, unbuffered; safe in a signal
// handler.
void writeToStandardError(const char* text);

// Calls `report` when the program aborts (a failed assertion), before it
// ends: for what a test was doing then.
void reportOnAbort(void (*report)());
