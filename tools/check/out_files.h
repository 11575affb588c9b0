#pragma once

// The files the checker writes into its --out folder. They are its own:
// each is written complete without a name and then put in place of the
// name in one step (platform/file_write.h), so a reader never sees half a
// file. Whatever else has the name (a symbolic link, a FIFO, a folder, a
// device) is refused, never written through, opened or replaced.

#include <string>

namespace check {

// Writes `bytes` as the file `path`, in a folder that exists; throws
// std::runtime_error("unable to write PATH...") when it cannot.
void writeOutFile(const std::string& path, const std::string& bytes);

}  // namespace check
