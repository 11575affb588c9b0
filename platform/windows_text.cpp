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

std::wstring widePath(const std::string& name) {
  const std::wstring wide = toUtf16(name);
  // Already in the form that no call rewrites.
  if (wide.empty() || wide.rfind(L"\\\\?\\", 0) == 0) return wide;
  const DWORD size = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return wide;
  std::wstring full(size, L'\0');
  const DWORD length =
      ::GetFullPathNameW(wide.c_str(), size, &full[0], nullptr);
  if (length == 0 || length >= size) return wide;
  full.resize(length);
  // A device (\\.\) stays as it is; a share is \\server\share\...
  if (full.rfind(L"\\\\.\\", 0) == 0) return full;
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

}  // namespace platform
