#pragma once

// Writing files so that no name ever holds a partial file: the contents go
// to a file without a name in the destination's folder (a hidden named
// temporary where the file system cannot do that), reach the disk, and only
// then get their name. A write that fails or is killed half-way leaves the
// names in the folder as they were.
//
// Names are UTF-8, of any length. A call that fails leaves its reason in
// lastFailure() (failure.h). POSIX: file_write_posix.cpp; Windows:
// file_write_windows.cpp, where a file always has a temporary name while it
// is written, which goes when the program ends, however it ends, where the
// volume has hard links (NTFS) and may stay behind a killed write elsewhere
// (FAT, exFAT); never a partial file under the name it was meant for. The
// files written there are not hidden: they have the attributes of any file
// the user makes, a replaced file's own.

#include <cstdint>
#include <string>

namespace platform {

// A complete file, on disk, that has no name yet. The destructor discards
// it unless it was linked or moved into place.
class PendingFile {
 public:
  // While it is written the file has no name where the file system allows
  // that (Linux's O_TMPFILE; on Windows a name that goes with the handle),
  // else a temporary one (".dotloom-..." on POSIX, "~dotloom-..." on
  // Windows), which a process killed before linking leaves behind.
  enum class Naming { UnnamedIfPossible, Hidden };

  // `folder` is where the file will be named: a path ending in "/", or
  // empty for the working folder. New files get `mode` less the umask
  // (POSIX). Check ok() before writing.
  explicit PendingFile(const std::string& folder, unsigned mode = 0666,
                       Naming naming = Naming::UnnamedIfPossible);
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  bool ok() const { return m_file != -1; }

  // Writes all of `bytes` and flushes them to the disk; false on any
  // failure (a full disk, a file size limit).
  bool write(const std::string& bytes);

  enum class Link { Done, NameTaken, Failed };
  // Gives the file the name `path`, which lies in the constructor's
  // folder, unless anything at all has that name, a dangling link
  // included: NameTaken then, and nothing is touched.
  Link linkAs(const std::string& path);

  // Puts the file in place of `path` (in the constructor's folder) in one
  // step, whatever has that name.
  bool replace(const std::string& path);

 private:
  friend bool replaceFile(const std::string& name, const std::string& bytes);

  // The open file: a descriptor (POSIX) or a handle (Windows), -1 for none.
  std::intptr_t m_file = -1;
  std::string m_folder;
  // Whether the file has no name (O_TMPFILE), or on Windows one that goes
  // when the handle closes (m_temporary then).
  bool m_unnamed = false;
  // The temporary name while it has one: with Naming::Hidden or without
  // O_TMPFILE, and between linking and renaming in replace.
  std::string m_temporary;
};

// Writes `bytes` as the regular file `name`, replacing the file that has
// the name. A symbolic link is followed and the file it points to
// replaced; a replaced file keeps its permission bits (and, written by
// root, its owner). Refused, touching nothing: a FIFO, socket, device or
// folder at the name (on Windows also the device names NUL, CON, COM1, ...
// in any folder), a file that no one may write or that the caller may not
// write, and a name with a NUL.
bool replaceFile(const std::string& name, const std::string& bytes);

}  // namespace platform
