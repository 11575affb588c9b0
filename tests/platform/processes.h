#pragma once

// For the tests that attack child processes on POSIX: whether a process
// that is not the test's own child has ended.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Gone, or a zombie that its new parent has yet to reap.
inline bool hasEnded(pid_t pid) {
  if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  const std::string text(std::istreambuf_iterator<char>(stat), {});
  const std::size_t name = text.rfind(')');
  return name != std::string::npos && name + 2 < text.size() &&
         (text[name + 2] == 'Z' || text[name + 2] == 'X');
}

// A killed process ends at once, but others reap it: this waits up to ten
// seconds for that. A process still running then is killed, so that no
// test leaves one behind, and reported.
inline bool endsSoon(pid_t pid) {
  for (int i = 0; i < 1000; ++i) {
    if (hasEnded(pid)) return true;
    ::usleep(10000);
  }
  ::kill(pid, SIGKILL);
  return false;
}

// The process ids that children wrote to `fd` so far.
inline std::vector<pid_t> readPids(int fd) {
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  std::vector<pid_t> pids;
  pid_t pid;
  while (::read(fd, &pid, sizeof pid) == sizeof pid) pids.push_back(pid);
  return pids;
}
