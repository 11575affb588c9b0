// dotloom-check: judges the project's own Rasterizer2D against the
// definitions of a correct line, triangle and circle. See checker.h.
#include <iostream>
#include <string>
#include <vector>

#include "platform/arguments.h"
#include "platform/child_process.h"
#include "platform/console.h"
#include "tools/check/checker.h"
#include "tools/check/drawing_channel.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args = platform::arguments(argc, argv);
  platform::runChildIfAsked(args, {check::caseWork(check::drawWithRasterizer)});
  // Drawing the cases of a file for another program to judge (the grader).
  if (args.size() == 3 && args[1] == "--draw")
    return check::drawCases(args[2], check::drawWithRasterizer);
  platform::useUtf8Console();
  return check::runChecker({args.begin() + 1, args.end()},
                           check::drawWithRasterizer, std::cout, std::cerr);
}
