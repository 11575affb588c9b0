#pragma once

// Reading a regular file and nothing else: a folder, FIFO, socket or
// device at the name is refused without waiting on it. Names are UTF-8.
// POSIX: file_read_posix.cpp; Windows: file_read_windows.cpp.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(const std::string& name);
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  // Whether the name is a regular file, open for reading.
  bool ok() const { return m_file != -1; }
  // Its size in bytes when it was opened.
  std::uint64_t size() const { return m_size; }
  // Reads exactly `count` bytes from `offset` on; false on an error or
  // when the file ends before.
  bool read(std::uint64_t offset, unsigned char* out, std::size_t count) const;

 private:
  // A descriptor (POSIX) or a handle (Windows), -1 for none.
  std::intptr_t m_file = -1;
  std::uint64_t m_size = 0;
};

}  // namespace platform
