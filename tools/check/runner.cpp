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

#include "common/rasterizer2d.h"

namespace check {

void drawWithRasterizer(Image& image, const Call& call) {
  Rasterizer2D rast(image);
  rast.color(0, 0, 0);
  const std::vector<int>& a = call.args;
  switch (call.shape) {
    case Shape::line:
      return rast.line(a[0], a[1], a[2], a[3]);
    case Shape::triangle:
      return rast.triangle(a[0], a[1], a[2], a[3], a[4], a[5]);
    case Shape::circle:
      return rast.circle(a[0], a[1], a[2]);
  }
}

Size imageFor(const Case& c) {
  int x = 0, y = 0;
  for (const Call& call : c.calls) {
    const std::vector<int>& a = call.args;
    if (call.shape == Shape::circle) {
      x = std::max(x, a[0] + a[2]);
      y = std::max(y, a[1] + a[2]);
    } else {
      for (std::size_t i = 0; i + 1 < a.size(); i += 2) {
        x = std::max(x, a[i]);
        y = std::max(y, a[i + 1]);
      }
    }
  }
  return {x + 1 + MARGIN, y + 1 + MARGIN};
}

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

[[noreturn]] void runChild(const Case& c, const Draw& draw, Size size, int data,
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
    for (const Call& call : c.calls) {
      Image image(unsigned(size.width), unsigned(size.height));
      draw(image, call);
      std::vector<char> mask(std::size_t(image.width()) * image.height());
      const rgba8* pixels = image.data();
      for (std::size_t i = 0; i < mask.size(); ++i)
        mask[i] = pixels[i].r != 255 || pixels[i].g != 255 ||
                  pixels[i].b != 255 || pixels[i].a != 255;
      if (!writeAll(data, mask.data(), mask.size())) status = 1;
    }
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

}  // namespace

Outcome runCase(const Case& c, const Draw& draw,
                std::chrono::milliseconds limit) {
  const Size size = imageFor(c);
  const std::size_t pixels = std::size_t(size.width) * size.height;
  const std::size_t expectedBytes = pixels * c.calls.size();

  int data[2], text[2];
  if (::pipe2(data, O_CLOEXEC) != 0) return {"unable to start: no pipe", {}};
  if (::pipe2(text, O_CLOEXEC) != 0) {
    ::close(data[0]);
    ::close(data[1]);
    return {"unable to start: no pipe", {}};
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
    runChild(c, draw, size, data[1], text[1]);
  }
  ::close(data[1]);
  ::close(text[1]);
  if (pid < 0) {
    ::close(data[0]);
    ::close(text[0]);
    return {"unable to start: " + std::string(std::strerror(errno)), {}};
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
      // Only the expected pixels and a bounded amount of text are kept.
      const std::size_t cap = p.fd == data[0] ? expectedBytes : 65536;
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
    return {"timed out", {}};
  }

  Outcome outcome;
  if (WIFSIGNALED(status)) {
    const std::string check = lineFrom(messages, "check failed: ");
    outcome.failure =
        !check.empty() ? check
                       : "crashed: signal " + std::to_string(WTERMSIG(status));
  } else if (WIFEXITED(status) && WEXITSTATUS(status) == THREW &&
             !lineFrom(messages, THREW_TAG).empty()) {
    outcome.failure =
        "threw " + lineFrom(messages, THREW_TAG).substr(std::strlen(THREW_TAG));
  } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    outcome.failure =
        "exited with status " + std::to_string(WEXITSTATUS(status));
  } else if (bytes.size() != expectedBytes) {
    outcome.failure = "returned no picture";
  }
  if (!outcome.failure.empty()) return outcome;

  for (std::size_t call = 0; call < c.calls.size(); ++call) {
    std::vector<Point> written;
    for (std::size_t i = 0; i < pixels; ++i)
      if (bytes[call * pixels + i])
        written.push_back({int(i % std::size_t(size.width)),
                           int(i / std::size_t(size.width))});
    outcome.written.push_back(std::move(written));
  }
  return outcome;
}

}  // namespace check
