/*
 * Opens the name, keeps the handle only when it is a disk file whose size can be read, and fills
 * each request from an explicit offset, looping over short reads.
 */
#include <windows.h>

#include "platform/file_read.h"
#include "platform/windows_text.h"

namespace platform {

ReadOnlyFile::ReadOnlyFile(const std::string& name) {
  if (name.empty() || name.find('\0') != std::string::npos) return;
  const std::wstring wide = toUtf16(name);
  if (wide.empty()) return;
  // Without FILE_FLAG_BACKUP_SEMANTICS this call fails for a folder, which is how folders are
  // refused.
  const HANDLE file =
      ::CreateFileW(wide.c_str(), GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  // A device (NUL, CON, COM1, a pipe) is no file on a disk.
  LARGE_INTEGER size;
  if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileSizeEx(file, &size)) {
    ::CloseHandle(file);
    return;
  }
  m_file = reinterpret_cast<std::intptr_t>(file);
  m_size = std::uint64_t(size.QuadPart);
}

ReadOnlyFile::~ReadOnlyFile() {
  if (ok()) ::CloseHandle(reinterpret_cast<HANDLE>(m_file));
}

bool ReadOnlyFile::read(std::uint64_t offset, unsigned char* out,
                        std::size_t count) const {
  if (!ok()) return false;
  while (count > 0) {
    OVERLAPPED at{};
    // The offset travels as two 32-bit halves: 0x100000005 gives Offset 5 and OffsetHigh 1.
    at.Offset = DWORD(offset);
    at.OffsetHigh = DWORD(offset >> 32);
    // ReadFile takes a 32-bit count, so 3 GiB needs at least three rounds.
    const DWORD chunk = count > (1u << 30) ? DWORD(1u << 30) : DWORD(count);
    DWORD done = 0;
    if (!::ReadFile(reinterpret_cast<HANDLE>(m_file), out, chunk, &done, &at) ||
        done == 0)
      return false;
    out += done;
    offset += done;
    count -= done;
  }
  return true;
}

}  // namespace platform
