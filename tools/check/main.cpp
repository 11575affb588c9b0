// dotloom-check: judges the project's own Rasterizer2D against the
// definitions of a correct line, triangle and circle. See checker.h.
#include <iostream>
#include <string>
#include <vector>

#include "tools/check/checker.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return check::runChecker(args, check::drawWithRasterizer, std::cout,
                           std::cerr);
}
