#include <windows.h>

#include "platform/failure.h"
#include "platform/windows_text.h"

namespace platform {

std::string systemMessage(unsigned long code) {
  wchar_t* text = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
          FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, DWORD(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message(text ? text : L"", text ? length : 0);
  ::LocalFree(text);
  // One line: the system ends its text with ".\r\n".
  while (!message.empty() &&
         (message.back() == L'\n' || message.back() == L'\r' ||
          message.back() == L' '))
    message.pop_back();
  if (message.empty()) return "error " + std::to_string(code);
  return toUtf8(message);
}

bool failed() { return failed(systemMessage(::GetLastError())); }

}  // namespace platform
