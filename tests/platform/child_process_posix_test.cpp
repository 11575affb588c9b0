// Child processes attacked on POSIX: what a child starts neither holds up
// its parent nor outlives it, whether the child ends, times out or the
// parent is interrupted or killed; each limit ends the child with its signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/child_process.h"
#include "tests/platform/processes.h"

namespace {

using platform::ChildOutput;
using platform::ChildResult;
using std::chrono::milliseconds;
using End = ChildResult::End;

// A grandchild that sleeps a minute with the child's pipes open, or
// spins; its process id goes to `out`.
pid_t startGrandchild(ChildOutput& out, bool spin) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    for (volatile unsigned i = 0; spin; i = i + 1) {
    }
    ::sleep(60);
    ::_exit(0);
  }
  out.write(&pid, sizeof pid);
  return pid;
}

std::vector<pid_t> pidsIn(const std::string& bytes) {
  std::vector<pid_t> pids(bytes.size() / sizeof(pid_t));
  bytes.copy(reinterpret_cast<char*>(pids.data()), pids.size() * sizeof(pid_t));
  return pids;
}

ChildResult run(const platform::ChildWork::Run& work,
                const platform::ChildLimits& limits) {
  return platform::runChild({"posix", work}, "", limits);
}

}  // namespace

TEST(ChildProcessPosix, GrandchildNeitherHoldsUpNorOutlivesTheChild) {
  platform::ChildLimits limits;
  limits.time = milliseconds(60000);
  const ChildResult sleeper = run(
      [](const std::string&, ChildOutput& out) {
        return startGrandchild(out, false) > 0 ? 0 : 1;
      },
      limits);
  EXPECT_EQ(int(sleeper.end), int(End::Exited)) << "not held up";
  EXPECT_EQ(sleeper.status, 0);
  for (const pid_t pid : pidsIn(sleeper.output)) EXPECT_TRUE(endsSoon(pid));
  ASSERT_EQ(pidsIn(sleeper.output).size(), 1u);

  limits.time = milliseconds(300);
  const ChildResult spinner = run(
      [](const std::string&, ChildOutput& out) {
        startGrandchild(out, true);
        for (volatile unsigned i = 0;; i = i + 1) {
        }
        return 0;
      },
      limits);
  EXPECT_EQ(int(spinner.end), int(End::TimedOut));
  ASSERT_EQ(pidsIn(spinner.output).size(), 1u);
  EXPECT_TRUE(endsSoon(pidsIn(spinner.output)[0]));
}

namespace {

// A parent (a death test's child) runs a child that starts a grandchild
// and then sends the parent `sig`; the parent ends by it, and the child and
// the grandchild end soon after.
void expectTheGroupGoesAlongWhenTheParentGets(int sig) {
  int pids[2];
  ASSERT_EQ(::pipe(pids), 0);
  const auto parent = [&] {
    // SIGQUIT would leave a core file of the test.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    platform::ChildLimits limits;
    limits.time = milliseconds(60000);
    run(
        [&](const std::string&, ChildOutput&) {
          ChildOutput record(pids[1]);
          const pid_t self = ::getpid();
          record.write(&self, sizeof self);
          startGrandchild(record, true);
          ::kill(::getppid(), sig);
          for (volatile unsigned i = 0;; i = i + 1) {
          }
          return 0;
        },
        limits);
    std::_Exit(0);
  };
  EXPECT_EXIT(parent(), ::testing::KilledBySignal(sig), "");
  ::close(pids[1]);
  const std::vector<pid_t> left = readPids(pids[0]);
  ::close(pids[0]);
  EXPECT_EQ(left.size(), 2u) << "the child and its grandchild";
  for (const pid_t pid : left) EXPECT_TRUE(endsSoon(pid)) << pid;
}

}  // namespace

// Interrupted, the parent kills the child's group, then ends as the signal
// says.
TEST(ChildProcessPosixDeathTest, InterruptedParentTakesTheGroupAlong) {
  for (const int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(sig);
    expectTheGroupGoesAlongWhenTheParentGets(sig);
  }
}

// A parent killed outright, which no handler of its own sees, still takes
// the child and the child's group along.
TEST(ChildProcessPosixDeathTest, KilledParentTakesTheGroupAlong) {
  expectTheGroupGoesAlongWhenTheParentGets(SIGKILL);
}

TEST(ChildProcessPosix, EachLimitEndsTheChild) {
  const std::string file = ::testing::TempDir() + "dotloom-file-size-limit";
  struct Case {
    const char* what;
    platform::ChildLimits limits;
    platform::ChildWork::Run work;
    End end;
    int status;
    std::string why;
  };
  platform::ChildLimits fileSize, cpuTime, processes;
  fileSize.fileSize = 65536;
  cpuTime.cpuTime = std::chrono::seconds(1);
  cpuTime.time = milliseconds(60000);
  processes.processes = 0;
  const std::vector<Case> cases = {
      {"file size", fileSize,
       [&](const std::string&, ChildOutput&) {
         std::FILE* out = std::fopen(file.c_str(), "wb");
         const std::string block(4096, 'x');
         for (int i = 0; out && i < 256; ++i)
           std::fwrite(block.data(), 1, block.size(), out);
         return out && std::fclose(out) == 0 ? 0 : 1;
       },
       End::Crashed, 0, "signal " + std::to_string(SIGXFSZ)},
      {"processor time", cpuTime,
       [](const std::string&, ChildOutput&) {
         // Unsigned: a signed count overflows within a few seconds, which
         // UBSan ends with status 1 before the limit's signal comes.
         for (volatile unsigned i = 0;; i = i + 1) {
         }
         return 0;
       },
       End::Crashed, 0, "signal " + std::to_string(SIGXCPU)},
      // The limit counts all of a user's processes and does not bind
      // root: root tries as nobody.
      {"processes", processes,
       [](const std::string&, ChildOutput&) {
         if (::geteuid() == 0 && ::setuid(65534) != 0) return 2;
         const pid_t pid = ::fork();
         if (pid == 0) ::_exit(0);
         return pid < 0 ? 0 : 1;
       },
       End::Exited, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ChildResult result = run(c.work, c.limits);
    EXPECT_EQ(int(result.end), int(c.end));
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.why, c.why);
  }
  std::remove(file.c_str());
}

namespace {

// The parent's open descriptors among the first 1024.
int openDescriptors() {
  int open = 0;
  for (int fd = 0; fd < 1024; ++fd) open += ::fcntl(fd, F_GETFD) != -1;
  return open;
}

// The descriptor limit under which the parent may open `room` more.
rlim_t limitLeaving(int room) {
  int free = 0;
  for (int fd = 0;; ++fd)
    if (::fcntl(fd, F_GETFD) == -1 && free++ == room) return rlim_t(fd);
}

}  // namespace

// However a child ends, and when its pipes cannot all be made, the parent
// is left with the descriptors it had.
TEST(ChildProcessPosix, LeavesTheParentTheDescriptorsItHad) {
  platform::ChildLimits limits;
  limits.time = milliseconds(200);
  const auto exits = [](const std::string&, ChildOutput& out) {
    out.write("x", 1);
    return 0;
  };
  run(exits, limits);  // the first run keeps a pipe for the children's ends
  const int before = openDescriptors();
  const std::vector<platform::ChildWork::Run> works = {
      exits,
      [](const std::string&, ChildOutput&) {
        for (volatile unsigned i = 0;; i = i + 1) {
        }
        return 0;
      },
      [](const std::string&, ChildOutput&) {
        std::abort();
        return 0;
      }};
  for (const auto& work : works) run(work, limits);
  EXPECT_EQ(openDescriptors(), before);

  // Room for some of its pipes only.
  rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  for (int room = 0; room < 8; room += 2) {
    SCOPED_TRACE(room);
    rlimit few = saved;
    few.rlim_cur = limitLeaving(room);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &few), 0);
    const ChildResult result = run(exits, limits);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    EXPECT_EQ(int(result.end), int(End::NotStarted));
    EXPECT_EQ(result.why.rfind("no pipe: ", 0), 0u) << result.why;
    EXPECT_EQ(openDescriptors(), before);
  }
}
