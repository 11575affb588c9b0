#include <cerrno>
#include <cstring>

#include "platform/failure.h"

namespace platform {
namespace {

thread_local std::string g_last;

}  // namespace

std::string lastFailure() { return g_last; }

std::string systemMessage(unsigned long code) {
  return std::strerror(int(code));
}

bool failed() {
  g_last = systemMessage(unsigned(errno));
  return false;
}

bool failed(const std::string& why) {
  g_last = why;
  return false;
}

}  // namespace platform
