// The last failure of each thread, the same on every system; the system's
// words for an error are in failure_posix.cpp and failure_windows.cpp.
#include "platform/failure.h"

namespace platform {
namespace {

thread_local std::string g_last;

}  // namespace

std::string lastFailure() { return g_last; }

bool failed(const std::string& why) {
  g_last = why;
  return false;
}

}  // namespace platform
