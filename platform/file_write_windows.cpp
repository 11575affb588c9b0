#include <windows.h>

#include <atomic>
#include <cctype>
#include <cstddef>
#include <string>

#include "platform/file_write.h"
#include "platform/windows_text.h"

namespace platform {
namespace {

using platform::toUtf16;
using platform::toUtf8;

HANDLE handleOf(std::intptr_t file) { return reinterpret_cast<HANDLE>(file); }

// The folder part of `path` with its trailing separator, empty for a bare
// name.
std::string folderOf(const std::string& path) {
  return path.substr(0, path.find_last_of("/\\") + 1);
}

// A name in `folder` that nothing else uses: with this process's id and a
// serial number, and hidden (the file gets the hidden attribute as well).
std::string temporaryName(const std::string& folder) {
  static std::atomic<unsigned> serial{0};
  return folder + ".dotloom-" + std::to_string(::GetCurrentProcessId()) + "-" +
         std::to_string(serial++) + ".tmp";
}

// Whether the last component of `name` is one of the device names that
// Windows reserves in every folder, with or without an extension: NUL,
// "nul.png", "COM1.txt ", ...
bool isDeviceName(const std::string& name) {
  std::string base = name.substr(name.find_last_of("/\\:") + 1);
  base = base.substr(0, base.find('.'));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& c : base) c = char(std::toupper(static_cast<unsigned char>(c)));
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
    if (base == device) return true;
  if (base.size() < 4 ||
      (base.compare(0, 3, "COM") != 0 && base.compare(0, 3, "LPT") != 0))
    return false;
  // COM0 to COM9 and the superscript digits 1, 2 and 3, LPT alike.
  const std::string number = base.substr(3);
  return (number.size() == 1 &&
          std::isdigit(static_cast<unsigned char>(number[0]))) ||
         number == "\xC2\xB9" || number == "\xC2\xB2" || number == "\xC2\xB3";
}

}  // namespace

PendingFile::PendingFile(const std::string& folder, unsigned, Naming)
    : m_folder(folder) {
  // Windows has no file without a name: it is hidden while it is written.
  for (int attempt = 0; attempt < 100; ++attempt) {
    m_temporary = temporaryName(m_folder);
    const std::wstring wide = toUtf16(m_temporary);
    if (wide.empty()) break;
    // CREATE_NEW: never reuses whatever might already have this name.
    // Sharing deletion lets the file be moved to its name while open.
    const HANDLE file = ::CreateFileW(
        wide.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      m_file = reinterpret_cast<std::intptr_t>(file);
      return;
    }
    if (::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  m_temporary.clear();
}

PendingFile::~PendingFile() {
  if (ok()) ::CloseHandle(handleOf(m_file));
  if (!m_temporary.empty()) ::DeleteFileW(toUtf16(m_temporary).c_str());
}

bool PendingFile::write(const std::string& bytes) {
  if (!ok()) return false;
  for (std::size_t done = 0; done < bytes.size();) {
    const std::size_t left = bytes.size() - done;
    const DWORD chunk = left > (1u << 30) ? DWORD(1u << 30) : DWORD(left);
    DWORD written = 0;
    if (!::WriteFile(handleOf(m_file), bytes.data() + done, chunk, &written,
                     nullptr) ||
        written == 0)
      return false;
    done += written;
  }
  return ::FlushFileBuffers(handleOf(m_file)) != 0;
}

PendingFile::Link PendingFile::linkAs(const std::string& path) {
  if (!ok()) return Link::Failed;
  const std::wstring to = toUtf16(path);
  if (to.empty() || isDeviceName(path)) return Link::Failed;
  // Without MOVEFILE_REPLACE_EXISTING the move fails when anything at all
  // has the name: a file, a folder, a link.
  if (!::MoveFileExW(toUtf16(m_temporary).c_str(), to.c_str(),
                     MOVEFILE_WRITE_THROUGH)) {
    const DWORD error = ::GetLastError();
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS
               ? Link::NameTaken
               : Link::Failed;
  }
  m_temporary.clear();
  return Link::Done;
}

bool PendingFile::replace(const std::string& path) {
  if (!ok()) return false;
  const std::wstring to = toUtf16(path);
  if (to.empty() || isDeviceName(path)) return false;
  if (!::MoveFileExW(toUtf16(m_temporary).c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return false;
  m_temporary.clear();
  return true;
}

bool replaceFile(const std::string& name, const std::string& bytes) {
  if (name.empty() || name.find('\0') != std::string::npos ||
      isDeviceName(name))
    return false;
  const std::wstring wide = toUtf16(name);
  if (wide.empty()) return false;

  // What has the name now, through any links: opening it for writing
  // refuses a read-only file and one the caller may not write.
  std::string target = name;
  const HANDLE existing = ::CreateFileW(
      wide.c_str(), GENERIC_WRITE,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (existing == INVALID_HANDLE_VALUE) {
    if (::GetLastError() != ERROR_FILE_NOT_FOUND) return false;
  } else {
    BY_HANDLE_FILE_INFORMATION info;
    // The read-only attribute refuses an administrator as well, who may
    // open any file for writing (so may root under Wine).
    bool regular = ::GetFileType(existing) == FILE_TYPE_DISK &&
                   ::GetFileInformationByHandle(existing, &info) &&
                   !(info.dwFileAttributes &
                     (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY));
    // A link is replaced at the file it ends at.
    wchar_t final[32768];
    const DWORD length = ::GetFinalPathNameByHandleW(
        existing, final, DWORD(sizeof final / sizeof final[0]),
        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length > 0 && length < sizeof final / sizeof final[0])
      target = toUtf8(std::wstring(final, length));
    else
      regular = false;
    ::CloseHandle(existing);
    if (!regular) return false;
  }

  PendingFile file(folderOf(target));
  return file.ok() && file.write(bytes) && file.replace(target);
}

}  // namespace platform
