#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/child_process.h"
#include "platform/descriptor_posix.h"
#ifdef __APPLE__
#include <libproc.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <thread>

namespace platform {
namespace {

// The signals that interrupt the parent: each kills the running child's
// group before it takes its usual effect.
constexpr int INTERRUPTIONS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr std::size_t INTERRUPTION_COUNT = std::size(INTERRUPTIONS);

// The process group of the child that runs now, 0 while none does.
volatile sig_atomic_t g_group = 0;
// What the program did with each interruption before runChild.
struct sigaction g_previous[INTERRUPTION_COUNT];
// Written to by SIGCHLD, so that the wait for the child's end and for its
// output is one poll.
int g_ended[2] = {-1, -1};

void onInterruption(int sig) {
  const pid_t group = g_group;
  if (group > 0) ::kill(-group, SIGKILL);
  // The program's own disposition (by default: end with this signal)
  // takes over once this handler returns.
  for (std::size_t i = 0; i < INTERRUPTION_COUNT; ++i)
    if (INTERRUPTIONS[i] == sig) ::sigaction(sig, &g_previous[i], nullptr);
  ::raise(sig);
}

void onChildEnded(int) {
  const int saved = errno;
  const char byte = 0;
  // Nonblocking: a full pipe already says it.
  if (::write(g_ended[1], &byte, 1) < 0) {
  }
  errno = saved;
}

bool makePipe(int fds[2]) {
  if (::pipe(fds) != 0) return false;
  for (int i = 0; i < 2; ++i) ::fcntl(fds[i], F_SETFD, FD_CLOEXEC);
  return true;
}

// A pipe of one child: each end that is still open is closed when it goes,
// on every way out of runChild.
struct Pipe {
  Descriptor end[2];
  bool make() {
    int fds[2];
    if (!makePipe(fds)) return false;
    end[0].reset(fds[0]);
    end[1].reset(fds[1]);
    return true;
  }
  void close(int side) { end[side].reset(); }
  int read() const { return end[0].get(); }
  int write() const { return end[1].get(); }
};

void setNonBlocking(int fd) {
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// While it lives, the interruptions kill the child's group and SIGCHLD
// wakes the parent's poll; before allow(), all of them wait, so that none
// comes between the fork and the parent knowing the child's group.
class SignalScope {
 public:
  SignalScope() {
    sigset_t held;
    sigemptyset(&held);
    for (int sig : INTERRUPTIONS) sigaddset(&held, sig);
    sigaddset(&held, SIGCHLD);
    ::sigprocmask(SIG_BLOCK, &held, &m_mask);
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = onInterruption;
    for (std::size_t i = 0; i < INTERRUPTION_COUNT; ++i)
      ::sigaction(INTERRUPTIONS[i], &action, &g_previous[i]);
    action.sa_handler = onChildEnded;
    action.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    ::sigaction(SIGCHLD, &action, &m_childEnded);
  }
  ~SignalScope() {
    g_group = 0;
    for (std::size_t i = 0; i < INTERRUPTION_COUNT; ++i)
      ::sigaction(INTERRUPTIONS[i], &g_previous[i], nullptr);
    ::sigaction(SIGCHLD, &m_childEnded, nullptr);
    ::sigprocmask(SIG_SETMASK, &m_mask, nullptr);
  }
  SignalScope(const SignalScope&) = delete;
  SignalScope& operator=(const SignalScope&) = delete;

  void allow() const { ::sigprocmask(SIG_SETMASK, &m_mask, nullptr); }

  // In the child: every signal as the program had it before, and not held.
  void restoreInChild() const {
    for (int sig : INTERRUPTIONS) ::signal(sig, SIG_DFL);
    ::sigaction(SIGCHLD, &m_childEnded, nullptr);
    allow();
  }

 private:
  sigset_t m_mask;
  struct sigaction m_childEnded;
};

// Lowers a limit, never above what the process has now.
void limit(int resource, rlim_t soft, rlim_t hard) {
  struct rlimit value;
  if (::getrlimit(resource, &value) != 0) return;
  value.rlim_cur = std::min(soft, value.rlim_max);
  value.rlim_max = std::min(hard, value.rlim_max);
  ::setrlimit(resource, &value);
}

// Ends the child's group once the parent is gone, however it ended, even
// by SIGKILL: `alive` is the read end of a pipe whose write end only the
// parent holds, so it reads end-of-file then. (Linux's parent-death
// signal would end the child alone, and leave what it started running.)
void endWithParent(int alive) {
  std::thread([alive] {
    char byte;
    while (::read(alive, &byte, 1) < 0 && errno == EINTR) {
    }
    ::kill(0, SIGKILL);
  }).detach();
}

#ifdef __APPLE__
// macOS does not enforce RLIMIT_AS: the parent watches the child's
// memory instead.
bool overMemory(pid_t pid, std::uint64_t limit) {
  rusage_info_v2 info;
  return ::proc_pid_rusage(pid, RUSAGE_INFO_V2,
                           reinterpret_cast<rusage_info_t*>(&info)) == 0 &&
         info.ri_phys_footprint > limit;
}
#endif

[[noreturn]] void becomeChild(const ChildWork& work, const std::string& input,
                              const ChildLimits& limits, int output,
                              int printed, int errors, int alive,
                              const SignalScope& signals) {
  ::setpgid(0, 0);
  signals.restoreInChild();
  endWithParent(alive);
  ::dup2(printed, STDOUT_FILENO);
  ::dup2(errors, STDERR_FILENO);
  // A crash or a limit ends the child with its signal, unreported by any
  // handler, and leaves no core file behind.
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGXCPU, SIGXFSZ})
    ::signal(sig, SIG_DFL);
  limit(RLIMIT_CORE, 0, 0);
  if (limits.memory) limit(RLIMIT_AS, *limits.memory, *limits.memory);
  if (limits.cpuTime) {
    const auto seconds = rlim_t(limits.cpuTime->count());
    limit(RLIMIT_CPU, seconds, seconds + 1);
  }
  if (limits.processes)
    limit(RLIMIT_NPROC, *limits.processes, *limits.processes);
  if (limits.fileSize) limit(RLIMIT_FSIZE, *limits.fileSize, *limits.fileSize);
  ChildOutput out(output);
  const int status = work.run(input, out);
  // Whatever the work printed goes out now; _exit flushes nothing.
  std::cout.flush();
  std::fflush(nullptr);
  ::_exit(status);
}

enum class Read { Some, Empty, Closed };

// Appends what `fd` has to `into`, up to `cap` bytes in all; the rest is
// dropped.
Read readSome(int fd, std::string& into, std::size_t cap) {
  char buffer[65536];
  const ssize_t n = ::read(fd, buffer, sizeof buffer);
  if (n < 0 && errno == EINTR) return Read::Some;
  if (n < 0 && errno == EAGAIN) return Read::Empty;
  if (n <= 0) return Read::Closed;
  into.append(buffer,
              std::min(std::size_t(n), cap - std::min(cap, into.size())));
  return Read::Some;
}

bool hasEnded(pid_t pid) {
  siginfo_t info;
  info.si_pid = 0;
  // WNOWAIT leaves it a zombie, so that its process group, named after
  // it, cannot be taken by a new process before the group is killed.
  return ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == pid;
}

}  // namespace

bool ChildOutput::write(const void* bytes, std::size_t size) {
  const char* next = static_cast<const char*>(bytes);
  while (size > 0) {
    const ssize_t n = ::write(int(m_channel), next, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    next += n;
    size -= std::size_t(n);
  }
  return true;
}

ChildResult runChild(const ChildWork& work, const std::string& input,
                     const ChildLimits& limits) {
  ChildResult result;
  if (g_ended[0] < 0) {
    if (!makePipe(g_ended)) {
      result.why = "no pipe";
      return result;
    }
    setNonBlocking(g_ended[0]);
    setNonBlocking(g_ended[1]);
  }
  // The child writes into the first three and watches the last for the
  // parent's end.
  Pipe output, printed, errors, alive;
  for (Pipe* pipe : {&output, &printed, &errors, &alive})
    if (!pipe->make()) {
      result.why = std::string("no pipe: ") + std::strerror(errno);
      return result;
    }
  // The child would write out whatever is still buffered here a second
  // time.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);

  const SignalScope signals;
  const pid_t pid = ::fork();
  if (pid == 0) {
    for (Pipe* pipe : {&output, &printed, &errors}) pipe->close(0);
    alive.close(1);
    becomeChild(work, input, limits, output.write(), printed.write(),
                errors.write(), alive.read(), signals);
  }
  for (Pipe* pipe : {&output, &printed, &errors}) pipe->close(1);
  alive.close(0);
  if (pid < 0) {
    result.why = std::strerror(errno);
    return result;
  }
  // Both sides set the group, so that it exists whichever runs first.
  ::setpgid(pid, pid);
  g_group = pid;
  signals.allow();

  const auto deadline = std::chrono::steady_clock::now() + limits.time;
  pollfd fds[4] = {{output.read(), POLLIN, 0},
                   {printed.read(), POLLIN, 0},
                   {errors.read(), POLLIN, 0},
                   {g_ended[0], POLLIN, 0}};
  std::string* const into[3] = {&result.output, &result.printed,
                                &result.errors};
  const std::size_t caps[3] = {limits.outputLimit, limits.printedLimit,
                               limits.errorLimit};
  const auto read = [&](int i) {
    const Read done = readSome(fds[i].fd, *into[i], caps[i]);
    if (done == Read::Closed) fds[i].fd = -1;
    return done;
  };
  bool timedOut = false, outOfMemory = false;
  while (!hasEnded(pid)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    int wait = int(left.count());
#ifdef __APPLE__
    if (limits.memory) {
      if (overMemory(pid, *limits.memory)) {
        outOfMemory = true;
        break;
      }
      wait = std::min(wait, 10);
    }
#endif
    if (::poll(fds, 4, wait) < 0 && errno != EINTR) break;
    for (int i = 0; i < 3; ++i)
      if (fds[i].fd >= 0 && fds[i].revents != 0) read(i);
    char drained[64];
    while (::read(g_ended[0], drained, sizeof drained) > 0) {
    }
  }
  // Whatever the child started goes with it, and what they all wrote
  // before is still in the pipes.
  ::kill(-pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Empty but open: a process that left the group still holds the pipe.
  for (int i = 0; i < 3; ++i) {
    if (fds[i].fd < 0) continue;
    setNonBlocking(fds[i].fd);
    while (read(i) == Read::Some) {
    }
  }

  if (timedOut) {
    result.end = ChildResult::End::TimedOut;
  } else if (outOfMemory) {
    result.end = ChildResult::End::OutOfMemory;
  } else if (WIFSIGNALED(status)) {
    result.end = ChildResult::End::Crashed;
    result.why = "signal " + std::to_string(WTERMSIG(status));
  } else {
    result.end = ChildResult::End::Exited;
    result.status = WEXITSTATUS(status);
  }
  return result;
}

void runChildIfAsked(const std::vector<std::string>&,
                     const std::vector<ChildWork>&) {}

}  // namespace platform
