// The platform tests' main: a child process that runChild started on
// Windows runs its work instead of the tests, and one started with
// --write-arguments writes the arguments it was given (arguments_test.cpp).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/arguments.h"
#include "platform/child_process.h"
#include "platform/file_write.h"
#include "tests/platform/works.h"

namespace {
std::string g_self;
}  // namespace

const std::string& selfProgram() { return g_self; }

int main(int argc, char** argv) {
  // As a child whose static constructors never end would (Windows, where a
  // child is this program started again).
  if (std::getenv("DOTLOOM_TEST_HANG_AT_START"))
    for (volatile unsigned i = 0;; i = i + 1) {
    }
  const std::vector<std::string> args = platform::arguments(argc, argv);
  platform::runChildIfAsked(args, testWorks());
  if (args.size() >= 3 && args[1] == "--write-arguments") {
    std::string lines;
    for (std::size_t i = 3; i < args.size(); ++i) lines += args[i] + "\n";
    return platform::replaceFile(args[2], lines) ? 0 : 1;
  }
  g_self = args[0];
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
