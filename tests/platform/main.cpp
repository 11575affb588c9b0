// The platform tests' main: a child process that runChild started on
// Windows runs its work instead of the tests.
#include <gtest/gtest.h>

#include "platform/arguments.h"
#include "platform/child_process.h"
#include "tests/platform/works.h"

int main(int argc, char** argv) {
  platform::runChildIfAsked(platform::arguments(argc, argv), testWorks());
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
