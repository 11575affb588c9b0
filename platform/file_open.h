#pragma once

// Reading a file below a folder without following a link on the way: each
// folder under `folder` and the file itself are opened as they are, never
// through a symbolic link, and only a regular file of one name (one hard
// link) is read. For files that others control (a class's submissions).
// POSIX only: file_open_posix.cpp.

#include <cstddef>
#include <string>

namespace platform {

enum class Below {
  file,        // a regular file of one hard link
  folder,      // a folder
  missing,     // nothing of that name
  link,        // a symbolic link, at the end or on the way
  other,       // a FIFO, a device, a socket
  hardLinked,  // a regular file of several names
  tooLarge,    // read: larger than the most asked for
  unreadable,  // an error of the system's
};

// What `relative` ("bob", "bob/common/rasterizer2d.cpp") below `folder`
// is, looked at without following links; `folder` itself is taken as
// given.
Below lookBelow(const std::string& folder, const std::string& relative);

// Reads `relative` below `folder` into `bytes`, when it is a file of at
// most `most` bytes, opened without following links and without waiting
// on a FIFO; else says what it is instead.
Below readBelow(const std::string& folder, const std::string& relative,
                std::size_t most, std::string& bytes);

// Makes a new folder, only the caller's, from `pattern`, a path ending in
// "XXXXXX" that becomes its name; false when it cannot.
bool makeTemporaryFolder(std::string& pattern);

// Removes every entry directly in `folder` that `uid` owns, with all it
// holds, never following a link.
void removeEntriesOf(const std::string& folder, unsigned uid);

}  // namespace platform
