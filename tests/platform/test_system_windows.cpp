#include <io.h>

#include <cstring>

#include "tests/platform/test_system.h"

void writeToStandardError(const char* text) {
  _write(2, text, unsigned(std::strlen(text)));
}
