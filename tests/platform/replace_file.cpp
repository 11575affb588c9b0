// Replaces the file NAME with SIZE bytes through platform::replaceFile:
//   dotloom_replace_file NAME SIZE
// Exits 0 when replaced, 1 when refused or failed.
#include <cstdlib>
#include <string>

#include "platform/file_write.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string bytes(std::strtoull(argv[2], nullptr, 10), 'x');
  return platform::replaceFile(argv[1], bytes) ? 0 : 1;
}
