// dotloom-grade: grades a class's rasterizer2d.cpp files with the project's
// own checker. See grader.h.
#include <iostream>
#include <string>
#include <vector>

#include "platform/arguments.h"
#include "platform/programs.h"
#include "tools/grade/grader.h"

int main(int argc, char** argv) {
  platform::killProgramsOnSignals(grade::removeScratch);
  const std::vector<std::string> args = platform::arguments(argc, argv);
  return grade::runGrader({args.begin() + 1, args.end()}, std::cout, std::cerr);
}
