#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/descriptor_posix.h"
#include "platform/file_open.h"

namespace platform {

namespace {

Below kindOf(const struct stat& s) {
  if (S_ISDIR(s.st_mode)) return Below::folder;
  if (S_ISLNK(s.st_mode)) return Below::link;
  if (!S_ISREG(s.st_mode)) return Below::other;
  return s.st_nlink > 1 ? Below::hardLinked : Below::file;
}

// What a name below `at` is that could not be opened as a folder.
Below notAFolder(int at, const std::string& name) {
  struct stat s;
  if (::fstatat(at, name.c_str(), &s, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? Below::missing : Below::unreadable;
  const Below kind = kindOf(s);
  // A folder that may not be entered.
  if (kind == Below::folder) return Below::unreadable;
  // A file where a folder was named: nothing below it.
  return kind == Below::link ? Below::link : Below::missing;
}

// Opens the folders of `relative` but its last name, one below the other,
// none through a link; `last` is that name. -1 with `why` set when one is
// not a folder that may be entered.
int openParent(const std::string& folder, const std::string& relative,
               std::string& last, Below& why) {
  why = Below::unreadable;
  Descriptor at(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (at.get() < 0) return -1;
  std::size_t start = 0;
  for (std::size_t slash;
       (slash = relative.find('/', start)) != std::string::npos;
       start = slash + 1) {
    const std::string name = relative.substr(start, slash - start);
    if (name.empty() || name == "." || name == "..") return -1;
    const int next = ::openat(at.get(), name.c_str(),
                              O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) {
      why = notAFolder(at.get(), name);
      return -1;
    }
    at.reset(next);
  }
  last = relative.substr(start);
  if (last.empty() || last == "." || last == "..") return -1;
  return at.release();
}

}  // namespace

Below lookBelow(const std::string& folder, const std::string& relative) {
  std::string last;
  Below why;
  const Descriptor parent(openParent(folder, relative, last, why));
  if (parent.get() < 0) return why;
  struct stat s;
  if (::fstatat(parent.get(), last.c_str(), &s, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? Below::missing : Below::unreadable;
  return kindOf(s);
}

Below readBelow(const std::string& folder, const std::string& relative,
                std::size_t most, std::string& bytes) {
  std::string last;
  Below why;
  const Descriptor parent(openParent(folder, relative, last, why));
  if (parent.get() < 0) return why;
  // Nonblocking, so that a FIFO put there meanwhile cannot hold us.
  const Descriptor file(
      ::openat(parent.get(), last.c_str(),
               O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) {
    if (errno == ELOOP) return Below::link;
    return errno == ENOENT ? Below::missing : Below::unreadable;
  }
  struct stat s;
  if (::fstat(file.get(), &s) != 0) return Below::unreadable;
  const Below kind = kindOf(s);
  if (kind != Below::file) return kind;
  if (std::size_t(s.st_size) > most) return Below::tooLarge;
  bytes.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Below::unreadable;
    if (n == 0) return Below::file;
    // A file that grows while it is read is still held to the most.
    if (bytes.size() + std::size_t(n) > most) return Below::tooLarge;
    bytes.append(buffer, std::size_t(n));
  }
}

bool makeTemporaryFolder(std::string& pattern) {
  return ::mkdtemp(&pattern[0]) != nullptr;
}

void removeEntriesOf(const std::string& folder, unsigned uid) {
  DIR* entries = ::opendir(folder.c_str());
  if (!entries) return;
  std::vector<std::string> owned;
  while (const dirent* entry = ::readdir(entries)) {
    const std::string name = entry->d_name;
    struct stat s;
    if (name != "." && name != ".." &&
        ::fstatat(::dirfd(entries), name.c_str(), &s, AT_SYMLINK_NOFOLLOW) ==
            0 &&
        s.st_uid == uid)
      owned.push_back(folder + "/" + name);
  }
  ::closedir(entries);
  std::error_code code;
  for (const std::string& path : owned) std::filesystem::remove_all(path, code);
}

}  // namespace platform
