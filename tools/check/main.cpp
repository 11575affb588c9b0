// dotloom-check: judges the project's own Rasterizer2D against the
// definitions of a correct line, triangle and circle. See checker.h.
#include <iostream>
#include <string>
#include <vector>

#include "platform/child_process.h"
#include "platform/console.h"
#include "tools/check/checker.h"
#include "tools/check/drawing_channel.h"

int main(int argc, char** argv) {
  platform::runChildIfAsked(argc, argv,
                            {check::caseWork(check::drawWithRasterizer)});
  // Drawing the cases of a file for another program to judge (the grader).
  if (argc == 3 && std::string(argv[1]) == "--draw")
    return check::drawCases(argv[2], check::drawWithRasterizer);
  platform::useUtf8Console();
  const std::vector<std::string> args(argv + 1, argv + argc);
  return check::runChecker(args, check::drawWithRasterizer, std::cout,
                           std::cerr);
}
