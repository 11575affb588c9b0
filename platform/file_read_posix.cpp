#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/failure.h"
#include "platform/file_read.h"

namespace platform {

ReadOnlyFile::ReadOnlyFile(const std::string& name) {
  if (name.empty() || name.find('\0') != std::string::npos) {
    failed(name.empty() ? "no name" : "a name with a NUL character");
    return;
  }
  // Without O_NONBLOCK, opening a FIFO waits for a writer.
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    failed();
    return;
  }
  struct stat status;
  const bool statted = ::fstat(fd, &status) == 0;
  if (!statted || !S_ISREG(status.st_mode)) {
    if (!statted)
      failed();
    else if (S_ISDIR(status.st_mode))
      failed("a folder, not a file");
    else
      failed("not a regular file (a device, FIFO or socket)");
    ::close(fd);
    return;
  }
  m_file = fd;
  m_size = std::uint64_t(status.st_size);
}

ReadOnlyFile::~ReadOnlyFile() {
  if (ok()) ::close(int(m_file));
}

bool ReadOnlyFile::read(std::uint64_t offset, unsigned char* out,
                        std::size_t count) const {
  if (!ok()) return false;
  while (count > 0) {
    const ssize_t n = ::pread(int(m_file), out, count, off_t(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failed();
    if (n == 0) return failed("the file ended before");
    out += n;
    offset += std::uint64_t(n);
    count -= std::size_t(n);
  }
  return true;
}

}  // namespace platform
