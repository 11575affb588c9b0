#pragma once

// Why a call of the platform layer failed, in the system's words: every
// call of file_read.h and file_write.h that fails leaves its reason here,
// for the caller's message ("unable to save x.png: No space left on
// device"). failure.cpp; the system's words: failure_posix.cpp (strerror),
// failure_windows.cpp (FormatMessageW).

#include <string>

namespace platform {

// The reason of the last failure on this thread: the system's words for
// its error ("Permission denied"; on Windows "The process cannot access
// the file because it is being used by another process."), or the layer's
// own where it refused by its rules ("a folder, not a file"). Empty before
// any failure.
std::string lastFailure();

// The system's words for error `code`: an errno value (POSIX), a
// GetLastError code (Windows). Never empty.
std::string systemMessage(unsigned long code);

// For the layer's own files: record the system's error of now (errno,
// GetLastError) or `why` as this thread's last failure. Both return false,
// for `return failed();`.
bool failed();
bool failed(const std::string& why);

}  // namespace platform
