#include <windows.h>

#include "platform/failure.h"
#include "platform/file_read.h"
#include "platform/windows_text.h"

namespace platform {

ReadOnlyFile::ReadOnlyFile(const std::string& name) {
  if (name.empty() || name.find('\0') != std::string::npos) {
    failed(name.empty() ? "no name" : "a name with a NUL character");
    return;
  }
  const std::wstring wide = widePath(name);
  if (wide.empty()) {
    failed("not valid UTF-8");
    return;
  }
  // A folder opens only with backup semantics: without, it fails as
  // "Access is denied", which says nothing.
  const HANDLE file = ::CreateFileW(
      wide.c_str(), GENERIC_READ,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    failed();
    return;
  }
  // A device (NUL, CON, COM1, a pipe) is no file on a disk.
  BY_HANDLE_FILE_INFORMATION info;
  LARGE_INTEGER size;
  const bool disk = ::GetFileType(file) == FILE_TYPE_DISK &&
                    ::GetFileInformationByHandle(file, &info);
  if (!disk || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
      !::GetFileSizeEx(file, &size)) {
    failed(!disk ? "not a file on a disk" : "a folder, not a file");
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
    at.Offset = DWORD(offset);
    at.OffsetHigh = DWORD(offset >> 32);
    const DWORD chunk = count > (1u << 30) ? DWORD(1u << 30) : DWORD(count);
    DWORD done = 0;
    if (!::ReadFile(reinterpret_cast<HANDLE>(m_file), out, chunk, &done, &at))
      return failed();
    if (done == 0) return failed("the file ended before");
    out += done;
    offset += done;
    count -= done;
  }
  return true;
}

}  // namespace platform
