#include <windows.h>

#include <atomic>
#include <cctype>
#include <cstddef>
#include <string>

#include "platform/failure.h"
#include "platform/file_write.h"
#include "platform/windows_text.h"

namespace platform {
namespace {

HANDLE handleOf(std::intptr_t file) { return reinterpret_cast<HANDLE>(file); }

// The folder part of `path` with its trailing separator, empty for a bare
// name.
std::string folderOf(const std::string& path) {
  return path.substr(0, path.find_last_of("/\\") + 1);
}

// A name in `folder` that nothing else uses: with this process's id and a
// serial number. Without a leading ".", which some systems hide (Wine).
std::string temporaryName(const std::string& folder) {
  static std::atomic<unsigned> serial{0};
  return folder + "~dotloom-" + std::to_string(::GetCurrentProcessId()) + "-" +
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

// Whether the volume of `folder` gives a file more than one name: NTFS and
// ReFS do, FAT, exFAT and most shares do not. Some systems (Wine) leave
// the flag out for NTFS.
bool hardLinksIn(const std::string& folder) {
  const std::wstring path = widePath(folder.empty() ? "." : folder);
  wchar_t volume[MAX_PATH + 1];
  wchar_t system[MAX_PATH + 1];
  DWORD flags = 0;
  if (path.empty() ||
      !::GetVolumePathNameW(path.c_str(), volume, MAX_PATH + 1) ||
      !::GetVolumeInformationW(volume, nullptr, 0, nullptr, nullptr, &flags,
                               system, MAX_PATH + 1))
    return false;
  const std::wstring name = system;
  return (flags & FILE_SUPPORTS_HARD_LINKS) || name == L"NTFS" ||
         name == L"ReFS";
}

}  // namespace

PendingFile::PendingFile(const std::string& folder, unsigned, Naming naming)
    : m_folder(folder) {
  // Windows has no file without a name. Where the volume has hard links,
  // the temporary name goes when the handle closes, however the program
  // ends, and the file lives on under the name it is linked to (unnamed,
  // as far as anyone sees after a crash); elsewhere the temporary name is
  // moved to the file's, and a killed write leaves it behind.
  m_unnamed = naming == Naming::UnnamedIfPossible && hardLinksIn(folder);
  for (int attempt = 0; attempt < 100; ++attempt) {
    m_temporary = temporaryName(m_folder);
    const std::wstring wide = widePath(m_temporary);
    if (wide.empty()) break;
    // CREATE_NEW: never reuses whatever might already have this name. The
    // attributes are those of any file the user makes: not hidden.
    const HANDLE file = ::CreateFileW(
        wide.c_str(), GENERIC_WRITE,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        CREATE_NEW,
        FILE_ATTRIBUTE_NORMAL | (m_unnamed ? FILE_FLAG_DELETE_ON_CLOSE : 0),
        nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      m_file = reinterpret_cast<std::intptr_t>(file);
      return;
    }
    if (::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  failed();
  m_temporary.clear();
}

PendingFile::~PendingFile() {
  if (ok()) ::CloseHandle(handleOf(m_file));
  if (!m_temporary.empty()) ::DeleteFileW(widePath(m_temporary).c_str());
}

bool PendingFile::write(const std::string& bytes) {
  if (!ok()) return false;
  for (std::size_t done = 0; done < bytes.size();) {
    const std::size_t left = bytes.size() - done;
    const DWORD chunk = left > (1u << 30) ? DWORD(1u << 30) : DWORD(left);
    DWORD written = 0;
    if (!::WriteFile(handleOf(m_file), bytes.data() + done, chunk, &written,
                     nullptr))
      return failed();
    if (written == 0) return failed("nothing written");
    done += written;
  }
  return ::FlushFileBuffers(handleOf(m_file)) != 0 || failed();
}

PendingFile::Link PendingFile::linkAs(const std::string& path) {
  if (!ok()) return Link::Failed;
  if (isDeviceName(path)) {
    failed("a device name");
    return Link::Failed;
  }
  const std::wstring to = widePath(path);
  if (to.empty()) {
    failed("not a valid name");
    return Link::Failed;
  }
  // Neither call takes a name that anything at all has: a file, a folder,
  // a link.
  const bool done =
      m_unnamed ? ::CreateHardLinkW(to.c_str(), widePath(m_temporary).c_str(),
                                    nullptr)
                : ::MoveFileExW(widePath(m_temporary).c_str(), to.c_str(),
                                MOVEFILE_WRITE_THROUGH);
  if (!done) {
    const DWORD error = ::GetLastError();
    failed();
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS
               ? Link::NameTaken
               : Link::Failed;
  }
  // Unnamed, the temporary name goes as the handle closes.
  m_unnamed = false;
  m_temporary.clear();
  return Link::Done;
}

bool PendingFile::replace(const std::string& path) {
  if (!ok()) return false;
  if (isDeviceName(path)) return failed("a device name");
  const std::wstring to = widePath(path);
  if (to.empty()) return failed("not a valid name");
  // A move needs a name that lasts: only for this moment the file has a
  // second temporary one.
  if (m_unnamed) {
    Link linked = Link::NameTaken;
    for (int attempt = 0; linked == Link::NameTaken && attempt < 100;
         ++attempt) {
      const std::string temporary = temporaryName(m_folder);
      linked = linkAs(temporary);
      if (linked == Link::Done) m_temporary = temporary;
    }
    if (linked != Link::Done) return false;
  }
  if (!::MoveFileExW(widePath(m_temporary).c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return failed();
  m_temporary.clear();
  return true;
}

bool replaceFile(const std::string& name, const std::string& bytes) {
  if (name.empty()) return failed("no name");
  if (name.find('\0') != std::string::npos)
    return failed("a name with a NUL character");
  if (isDeviceName(name)) return failed("a device name");
  const std::wstring wide = widePath(name);
  if (wide.empty()) return failed("not valid UTF-8");

  // What has the name now, through any links: opening it for writing
  // refuses a read-only file and one the caller may not write. A new file
  // is written in the folder of its full name ("D:x.png" is in the working
  // folder of D:).
  std::string target = toUtf8(wide);
  DWORD attributes = 0;
  const HANDLE existing = ::CreateFileW(
      wide.c_str(), GENERIC_WRITE,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (existing == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) return failed();
  } else {
    BY_HANDLE_FILE_INFORMATION info;
    const bool disk = ::GetFileType(existing) == FILE_TYPE_DISK &&
                      ::GetFileInformationByHandle(existing, &info);
    // A link is replaced at the file it ends at. Only a link asks for the
    // final name, which some systems (Wine) give only up to MAX_PATH.
    const DWORD own = ::GetFileAttributesW(wide.c_str());
    const bool link =
        own != INVALID_FILE_ATTRIBUTES && (own & FILE_ATTRIBUTE_REPARSE_POINT);
    std::wstring final(32768, L'\0');
    const DWORD length = link ? ::GetFinalPathNameByHandleW(
                                    existing, &final[0], DWORD(final.size()),
                                    FILE_NAME_NORMALIZED | VOLUME_NAME_DOS)
                              : 0;
    const bool found = !link || (length > 0 && length < final.size());
    if (!found) failed();
    ::CloseHandle(existing);
    if (!disk) return failed("not a file on a disk");
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      return failed("a folder, not a file");
    // The read-only attribute refuses an administrator as well, who may
    // open any file for writing (so may root under Wine).
    if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
      return failed("read-only");
    if (!found) return false;
    if (link) target = toUtf8(widePath(toUtf8(final.substr(0, length))));
    // The new file takes the old one's place with its attributes (one the
    // user hid stays hidden).
    attributes = info.dwFileAttributes &
                 (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
  }

  PendingFile file(folderOf(target));
  if (!file.ok()) return false;
  if (attributes) {
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = attributes;
    if (!::SetFileInformationByHandle(handleOf(file.m_file), FileBasicInfo,
                                      &basic, sizeof basic))
      return failed();
  }
  return file.write(bytes) && file.replace(target);
}

}  // namespace platform
