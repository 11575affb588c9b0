#include "tools/check/runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>

namespace check {

namespace {

#if defined(__has_feature)
#define DOTLOOM_HAS_ADDRESS_SANITIZER __has_feature(address_sanitizer)
#else
#define DOTLOOM_HAS_ADDRESS_SANITIZER 0
#endif

// The child's exit status after a C++ exception, whose text it writes to
// stderr after this tag.
constexpr int THREW = 3;
const char* const THREW_TAG = "dotloom-check threw: ";

bool writeAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= std::size_t(n);
  }
  return true;
}

[[noreturn]] void runChild(const Case& c, const Draw& draw, int data,
                           int text) {
  ::dup2(text, STDERR_FILENO);
  // A crash ends the child with its signal, unreported by any handler, and
  // leaves no core file behind.
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
    ::signal(sig, SIG_DFL);
  struct rlimit none = {0, 0};
  ::setrlimit(RLIMIT_CORE, &none);
#if !defined(__SANITIZE_ADDRESS__) && !DOTLOOM_HAS_ADDRESS_SANITIZER
  // A primitive that allocates without end fails its case instead of
  // taking the machine's memory; the sanitizer's shadow memory needs more.
  // Address space: many times the largest image (2005 x 2005).
  const rlim_t limit = rlim_t(2) << 30;
  struct rlimit memory = {limit, limit};
  ::setrlimit(RLIMIT_AS, &memory);
#endif
  int status = 0;
  try {
    const std::string summary = encode(drawAndJudge(c, draw));
    if (!writeAll(data, summary.data(), summary.size())) status = 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s%s\n", THREW_TAG, e.what());
    status = THREW;
  } catch (...) {
    std::fprintf(stderr, "%sa non-standard exception\n", THREW_TAG);
    status = THREW;
  }
  // Whatever the primitive printed goes out now; _exit flushes nothing.
  std::cout.flush();
  std::fflush(nullptr);
  ::_exit(status);
}

// The line of `text` from `tag` on, or "" when it has none.
std::string lineFrom(const std::string& text, const std::string& tag) {
  const std::size_t start = text.find(tag);
  if (start == std::string::npos) return "";
  const std::size_t end = text.find('\n', start);
  return text.substr(start, end == std::string::npos ? end : end - start);
}

// What the child's exit status, its summary bytes and its messages say.
Summary summaryOf(const Case& c, int status, const std::string& bytes,
                  const std::string& messages) {
  std::string failure;
  if (WIFSIGNALED(status)) {
    const std::string check = lineFrom(messages, "check failed: ");
    failure = !check.empty()
                  ? check
                  : "crashed: signal " + std::to_string(WTERMSIG(status));
  } else if (WIFEXITED(status) && WEXITSTATUS(status) == THREW &&
             !lineFrom(messages, THREW_TAG).empty()) {
    failure =
        "threw " + lineFrom(messages, THREW_TAG).substr(std::strlen(THREW_TAG));
  } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    failure = "exited with status " + std::to_string(WEXITSTATUS(status));
  }
  Summary summary;
  if (failure.empty() && !decode(bytes, summary))
    failure = "returned no summary";
  return failure.empty() ? summary : unjudged(c, failure);
}

}  // namespace

Summary runCase(const Case& c, const Draw& draw,
                std::chrono::milliseconds limit) {
  int data[2], text[2];
  if (::pipe2(data, O_CLOEXEC) != 0)
    return unjudged(c, "unable to start: no pipe");
  if (::pipe2(text, O_CLOEXEC) != 0) {
    ::close(data[0]);
    ::close(data[1]);
    return unjudged(c, "unable to start: no pipe");
  }
  // The child would write out whatever is still buffered here a second
  // time.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(data[0]);
    ::close(text[0]);
    runChild(c, draw, data[1], text[1]);
  }
  ::close(data[1]);
  ::close(text[1]);
  if (pid < 0) {
    ::close(data[0]);
    ::close(text[0]);
    return unjudged(c, "unable to start: " + std::string(std::strerror(errno)));
  }

  const auto deadline = std::chrono::steady_clock::now() + limit;
  const auto remaining = [&] {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return int(std::max<long long>(0, left.count()));
  };
  std::string bytes, messages;
  bool timedOut = false;
  pollfd fds[2] = {{data[0], POLLIN, 0}, {text[0], POLLIN, 0}};
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    const int ready = ::poll(fds, 2, remaining());
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      timedOut = true;
      break;
    }
    for (pollfd& p : fds) {
      if (p.fd < 0 || p.revents == 0) continue;
      char buffer[65536];
      const ssize_t n = ::read(p.fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ::close(p.fd);
        p.fd = -1;
        continue;
      }
      std::string& into = p.fd == data[0] ? bytes : messages;
      // Only a summary's bytes and a bounded amount of text are kept.
      const std::size_t cap = p.fd == data[0] ? MAX_ENCODED + 1 : 65536;
      into.append(buffer,
                  std::min(std::size_t(n), cap - std::min(cap, into.size())));
    }
  }
  for (const pollfd& p : fds)
    if (p.fd >= 0) ::close(p.fd);

  int status = 0;
  while (!timedOut) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) break;
    if (remaining() == 0)
      timedOut = true;
    else
      ::usleep(1000);
  }
  if (timedOut) {
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return unjudged(c, "timed out");
  }

  return summaryOf(c, status, bytes, messages);
}

}  // namespace check
