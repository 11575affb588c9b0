#pragma once

// Names cross the platform layer's interfaces as UTF-8; the Windows calls
// take UTF-16. Used by the Windows implementation files only.

#include <string>

namespace platform {

// The UTF-16 form of `text`; empty when it is not valid UTF-8 (callers
// refuse an empty name before).
std::wstring toUtf16(const std::string& text);
std::string toUtf8(const std::wstring& text);

// The form of file name `name` (UTF-8) that the wide calls take at any
// length: absolute, with "\\?\" before it ("\\?\UNC\" for a share),
// backslashes only, "." and ".." resolved. A relative name is taken from
// the working folder, a drive-relative one ("D:x.png") from that drive's.
// Empty when `name` is empty or not valid UTF-8.
std::wstring widePath(const std::string& name);

}  // namespace platform
