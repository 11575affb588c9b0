#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "tests/platform/test_system.h"

FileSizeLimit::FileSizeLimit(std::uint64_t bytes) {
  rlimit limit;
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) return;
  m_soft = limit.rlim_cur;
  m_hard = limit.rlim_max;
  const rlimit tiny = {rlim_t(bytes), limit.rlim_max};
  m_handler = ::signal(SIGXFSZ, SIG_IGN);
  m_started = true;
  m_active = ::setrlimit(RLIMIT_FSIZE, &tiny) == 0;
}

FileSizeLimit::~FileSizeLimit() {
  if (!m_started) return;
  const rlimit earlier = {rlim_t(m_soft), rlim_t(m_hard)};
  if (m_active) ::setrlimit(RLIMIT_FSIZE, &earlier);
  ::signal(SIGXFSZ, m_handler);
}

void writeToStandardError(const char* text) {
  if (::write(STDERR_FILENO, text, std::strlen(text)) < 0) {
  }
}

namespace {
void (*g_report)() = nullptr;
void onAbort(int) { g_report(); }
}  // namespace

void reportOnAbort(void (*report)()) {
  g_report = report;
  std::signal(SIGABRT, onAbort);
}
