/*
 * Converts names in two passes: one call measures, the next fills a string of exactly that size.
 */
#include "platform/windows_text.h"

#include <windows.h>

namespace platform {

std::wstring toUtf16(const std::string& text) {
  if (text.empty()) return {};
  const int size = ::MultiByteToWideChar(
      CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), nullptr, 0);
  // Zero means failure, here also for invalid UTF-8, which MB_ERR_INVALID_CHARS refuses.
  if (size <= 0) return {};
  std::wstring wide(std::size_t(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                        int(text.size()), &wide[0], size);
  return wide;
}

std::string toUtf8(const std::wstring& text) {
  if (text.empty()) return {};
  // No strict flag here: an unpaired surrogate is replaced instead of failing.
  const int size = ::WideCharToMultiByte(
      CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string narrow(std::size_t(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), &narrow[0],
                        size, nullptr, nullptr);
  return narrow;
}

}  // namespace platform
