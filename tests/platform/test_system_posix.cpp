#include <unistd.h>

#include <cstring>

#include "tests/platform/test_system.h"

void writeToStandardError(const char* text) {
  if (::write(STDERR_FILENO, text, std::strlen(text)) < 0) {
  }
}
