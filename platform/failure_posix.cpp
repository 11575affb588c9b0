#include <cerrno>
#include <cstring>

#include "platform/failure.h"

namespace platform {

std::string systemMessage(unsigned long code) {
  return std::strerror(int(code));
}

bool failed() { return failed(systemMessage(unsigned(errno))); }

}  // namespace platform
