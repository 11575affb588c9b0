/*
 * Opens the name once, checks the resulting descriptor rather than the name, and serves reads at
 * explicit offsets, so calls neither use nor move the descriptor's file position.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_read.h"

namespace platform {

ReadOnlyFile::ReadOnlyFile(const std::string& name) {
  if (name.empty() || name.find('\0') != std::string::npos) return;
  // Without O_NONBLOCK, opening a FIFO waits for a writer.
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat status;
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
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
    // Zero means end of file: 10 bytes asked at offset 95 of a 100-byte file yield 5, then the
    // next round fails here.
    if (n <= 0) return false;
    out += n;
    offset += std::uint64_t(n);
    count -= std::size_t(n);
  }
  return true;
}

}  // namespace platform
