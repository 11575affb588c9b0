#include <windows.h>
// clang-format off
#include <shellapi.h>
// clang-format on

#include "platform/arguments.h"
#include "platform/windows_text.h"

namespace platform {

std::vector<std::string> arguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (!wide) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> utf8;
  for (int i = 0; i < count; ++i) utf8.push_back(toUtf8(wide[i]));
  ::LocalFree(wide);
  return utf8;
}

}  // namespace platform
