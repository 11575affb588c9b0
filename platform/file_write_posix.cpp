#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <string>

#include "platform/failure.h"
#include "platform/file_write.h"

namespace platform {
namespace {

// The folder part of `path` with its trailing "/", empty for a bare name.
std::string folderOf(const std::string& path) {
  return path.substr(0, path.rfind('/') + 1);
}

// A name in `folder` that nothing else uses: hidden, with this process's
// id and a serial number.
std::string temporaryName(const std::string& folder) {
  static std::atomic<unsigned> serial{0};
  return folder + ".dotloom-" + std::to_string(::getpid()) + "-" +
         std::to_string(serial++) + ".tmp";
}

// The path a chain of symbolic links ends at (which need not exist yet),
// or empty for a loop.
std::string followLinks(std::string path) {
  for (int hop = 0; hop < 40; ++hop) {
    struct stat status;
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
      return path;
    char target[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
    if (length <= 0 || std::size_t(length) >= sizeof target) return "";
    const std::string next(target, std::size_t(length));
    path = next[0] == '/' ? next : folderOf(path) + next;
  }
  return "";
}

// The descriptor of an open PendingFile.
int fd(std::intptr_t file) { return int(file); }

// Owner and permission bits of the file to be.
bool setOwnerAndMode(int file, const struct stat& status, bool changeOwner) {
  // Changing the owner clears set-user-id bits, so it comes first.
  if (changeOwner && ::fchown(file, status.st_uid, status.st_gid) != 0)
    return false;
  return ::fchmod(file, status.st_mode & 07777) == 0;
}

// Moves `from` to `to` unless `to` exists, for file systems that give a
// file one name only (FAT, exFAT), where link() fails; -1 with ENOTSUP
// where the system has no such move.
int renameIfFree(const char* from, const char* to) {
#if defined(__APPLE__)
  return ::renamex_np(from, to, RENAME_EXCL);
#elif defined(__linux__) && defined(RENAME_NOREPLACE)
  return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
#else
  (void)from;
  (void)to;
  errno = ENOTSUP;
  return -1;
#endif
}

// Forces the file's bytes to the disk itself: macOS's fsync leaves them
// in the drive's cache.
bool flushToDisk(int file) {
#ifdef F_FULLFSYNC
  if (::fcntl(file, F_FULLFSYNC) == 0) return true;
    // File systems that do not know it (network shares) have fsync.
#endif
  return ::fsync(file) == 0;
}

}  // namespace

PendingFile::PendingFile(const std::string& folder, unsigned mode,
                         Naming naming)
    : m_folder(folder) {
  int file = -1;
  bool named = true;
#ifdef O_TMPFILE
  if (naming == Naming::UnnamedIfPossible) {
    file = ::open(folder.empty() ? "." : folder.c_str(),
                  O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    m_unnamed = file >= 0;
    // Where it fails the named way is tried: it works where O_TMPFILE is
    // not supported, and elsewhere fails with the plain reason (a folder
    // that is gone refuses O_TMPFILE as "Operation not permitted").
    named = file < 0;
  }
#else
  (void)naming;
#endif
  for (int attempt = 0; named && file < 0 && attempt < 100; ++attempt) {
    m_temporary = temporaryName(m_folder);
    // Exclusive: never reuses whatever might already have this name.
    file = ::open(m_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                  mode);
    if (file < 0 && errno != EEXIST) break;
  }
  if (file < 0) {
    failed();
    m_temporary.clear();
  }
  m_file = file;
}

PendingFile::~PendingFile() {
  if (ok()) ::close(fd(m_file));
  if (!m_temporary.empty()) ::unlink(m_temporary.c_str());
}

bool PendingFile::write(const std::string& bytes) {
  if (!ok()) return false;
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n =
        ::write(fd(m_file), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failed();
    if (n == 0) return failed("nothing written");
    done += std::size_t(n);
  }
  return flushToDisk(fd(m_file)) || failed();
}

PendingFile::Link PendingFile::linkAs(const std::string& path) {
  if (!ok()) return Link::Failed;
  int result;
#ifdef O_TMPFILE
  if (m_unnamed) {
    // AT_EMPTY_PATH needs a capability that only root has; the /proc
    // form is the same for everyone else.
    result = ::linkat(fd(m_file), "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH);
    if (result != 0 && errno != EEXIST) {
      const std::string self = "/proc/self/fd/" + std::to_string(m_file);
      result = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(),
                        AT_SYMLINK_FOLLOW);
    }
  } else
#endif
  {
    result = ::link(m_temporary.c_str(), path.c_str());
    if (result != 0 && (errno == EPERM || errno == ENOTSUP ||
                        errno == EOPNOTSUPP || errno == EMLINK)) {
      result = renameIfFree(m_temporary.c_str(), path.c_str());
      if (result == 0) m_temporary.clear();
    }
  }
  if (result != 0) {
    const bool taken = errno == EEXIST;
    failed();
    return taken ? Link::NameTaken : Link::Failed;
  }
  if (m_unnamed) {
    m_unnamed = false;
  } else if (!m_temporary.empty()) {
    ::unlink(m_temporary.c_str());
    m_temporary.clear();
  }
  return Link::Done;
}

bool PendingFile::replace(const std::string& path) {
  if (!ok()) return false;
  // A rename needs a name to move: only for this moment the file has a
  // hidden one.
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
  if (::rename(m_temporary.c_str(), path.c_str()) != 0) return failed();
  m_temporary.clear();
  return true;
}

bool replaceFile(const std::string& name, const std::string& bytes) {
  if (name.empty()) return failed("no name");
  if (name.find('\0') != std::string::npos)
    return failed("a name with a NUL character");
  const std::string target = followLinks(name);
  if (target.empty()) return failed("a loop of symbolic links");

  struct stat status;
  const bool exists = ::lstat(target.c_str(), &status) == 0;
  if (!exists && errno != ENOENT) return failed();
  if (exists && S_ISDIR(status.st_mode)) return failed("a folder, not a file");
  if (exists && !S_ISREG(status.st_mode))
    return failed("not a regular file (a device, FIFO or socket)");
  // No write bit at all refuses root as well, for whom access always
  // grants writing.
  if (exists && (status.st_mode & 0222) == 0) return failed("read-only");
  if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
    return failed();

  PendingFile file(folderOf(target));
  if (!file.ok()) return false;
  if (exists && !setOwnerAndMode(fd(file.m_file), status, ::geteuid() == 0))
    return failed();
  return file.write(bytes) && file.replace(target);
}

}  // namespace platform
