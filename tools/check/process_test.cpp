// The checker's cases as processes, attacked: what a primitive starts
// ends with its case, and an interrupted checker leaves nothing running.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/platform/processes.h"
#include "tools/check/checker.h"

using namespace check;

namespace {

// The pixels a correct primitive writes (the first of each choice).
void drawExpected(Image& image, const Call& call) {
  for (const auto& choices : expectationOf(call))
    image.put(unsigned(choices[0].x), unsigned(choices[0].y), {0, 0, 0, 255});
}

// Time enough for the longest line case under a sanitizer on a busy
// machine: a case that passes takes milliseconds.
int runLines(const Draw& draw, std::string& out) {
  std::ostringstream report, errors;
  const int status =
      runChecker({"line"}, draw, report, errors, std::chrono::seconds(20));
  out = report.str() + errors.str();
  return status;
}

}  // namespace

// The grandchild holds the case's pipes for a minute: the case still ends
// with the primitive, and the grandchild with the case. Where the process
// limit binds (any user but root) there is no grandchild at all.
TEST(CheckProcesses, ForkingPrimitiveCasesFinishAndLeaveNothing) {
  int pids[2];
  ASSERT_EQ(::pipe(pids), 0);
  const Draw forking = [&](Image& image, const Call& call) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::sleep(60);
      ::_exit(0);
    }
    if (pid > 0 && ::write(pids[1], &pid, sizeof pid) != sizeof pid)
      std::abort();
    drawExpected(image, call);
  };
  std::string report;
  EXPECT_EQ(runLines(forking, report), 0) << report;
  EXPECT_EQ(report.find("timed out"), std::string::npos) << report;
  ::close(pids[1]);
  for (const pid_t pid : readPids(pids[0])) EXPECT_TRUE(endsSoon(pid)) << pid;
  ::close(pids[0]);
}

// kill -TERM of a checker whose primitive loops: the checker ends by the
// signal and the looping case with it.
TEST(CheckProcessesDeathTest, TerminatedCheckerLeavesNoCaseRunning) {
  int pids[2];
  ASSERT_EQ(::pipe(pids), 0);
  const Draw looping = [&](Image&, const Call&) {
    const pid_t self = ::getpid();
    if (::write(pids[1], &self, sizeof self) != sizeof self) std::abort();
    ::kill(::getppid(), SIGTERM);
    for (volatile unsigned i = 0;; i = i + 1) {
    }
  };
  const auto check = [&] {
    std::string report;
    std::exit(runLines(looping, report));
  };
  EXPECT_EXIT(check(), ::testing::KilledBySignal(SIGTERM), "");
  ::close(pids[1]);
  const std::vector<pid_t> cases = readPids(pids[0]);
  ::close(pids[0]);
  ASSERT_EQ(cases.size(), 1u);
  EXPECT_TRUE(endsSoon(cases[0]));
}
