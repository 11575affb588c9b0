#pragma once

// A sanitized build's report in a case's messages, so that the case says
// what the sanitizer found instead of only how the process ended.

#include <string>

namespace check {

// The gist of the first report in `messages`: from an AddressSanitizer
// (or other sanitizer) "ERROR:" line, its kind, the access and the first
// frame, "AddressSanitizer: heap-buffer-overflow on address 0x6020000000f0
// (WRITE of size 4) in draw(Image&) file.cpp:12"; or the line of a
// "runtime error:". Empty when there is none.
std::string sanitizerReport(const std::string& messages);

}  // namespace check
