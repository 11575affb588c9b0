#pragma once

// Names cross the platform layer's interfaces as UTF-8; the Windows calls
// take UTF-16. Used by the Windows implementation files only.

#include <string>

namespace platform {

// The UTF-16 form of `text`; empty when it is not valid UTF-8 (callers
// refuse an empty name before).
std::wstring toUtf16(const std::string& text);
std::string toUtf8(const std::wstring& text);

}  // namespace platform
