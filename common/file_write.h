#pragma once

// Writing files so that no name ever holds a partial file: the contents go
// to a file without a name in the destination's folder (a hidden named
// temporary where the file system cannot do that), reach the disk, and only
// then get their name. A write that fails or is killed half-way leaves the
// names in the folder as they were.

#include <cstddef>
#include <string>

namespace filewrite {

// A complete file, on disk, that has no name yet. The destructor discards
// it unless it was linked or moved into place.
class PendingFile {
 public:
  // While it is written the file has no name where the file system allows
  // that (O_TMPFILE), else a hidden one, which a process killed before
  // linking leaves behind.
  enum class Naming { UnnamedIfPossible, Hidden };

  // `folder` is where the file will be named: a path ending in "/", or
  // empty for the working folder. New files get `mode` less the umask.
  // Check ok() before writing.
  explicit PendingFile(const std::string& folder, unsigned mode = 0666,
                       Naming naming = Naming::UnnamedIfPossible);
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  bool ok() const { return m_fd >= 0; }

  // Writes all of `bytes` and flushes them to the disk; false on any
  // failure (a full disk, a file size limit).
  bool write(const std::string& bytes);

  // Owner and permission bits of the file to be.
  bool setOwnerAndMode(unsigned owner, unsigned group, unsigned mode,
                       bool changeOwner);

  enum class Link { Done, NameTaken, Failed };
  // Gives the file the name `path`, which lies in the constructor's
  // folder, unless anything at all has that name, a dangling link
  // included: NameTaken then, and nothing is touched.
  Link linkAs(const std::string& path);

  // Puts the file in place of `path` (in the constructor's folder) in one
  // step, whatever has that name.
  bool replace(const std::string& path);

 private:
  int m_fd = -1;
  std::string m_folder;
  // Whether the file has no name (O_TMPFILE).
  bool m_unnamed = false;
  // The hidden name while it has one: with Naming::Hidden or without
  // O_TMPFILE, and between linking and renaming in replace.
  std::string m_temporary;
};

// Writes `bytes` as the regular file `name`, replacing the file that has
// the name. A symbolic link is followed and the file it points to
// replaced; a replaced file keeps its permission bits (and, written by
// root, its owner). Refused, touching nothing: a FIFO, socket, device or
// folder at the name, a file that no one may write or that the caller
// may not write, and a name with a NUL.
bool replaceFile(const std::string& name, const std::string& bytes);

}  // namespace filewrite
