#include <io.h>

#include <csignal>
#include <cstring>

#include "tests/platform/test_system.h"

FileSizeLimit::FileSizeLimit(std::uint64_t) {}

FileSizeLimit::~FileSizeLimit() {}

void writeToStandardError(const char* text) {
  _write(2, text, unsigned(std::strlen(text)));
}

namespace {
void (*g_report)() = nullptr;
void onAbort(int) { g_report(); }
}  // namespace

void reportOnAbort(void (*report)()) {
  g_report = report;
  std::signal(SIGABRT, onAbort);
}
