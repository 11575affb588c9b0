#include <process.h>

#include <csignal>
#include <string>
#include <vector>

#include "platform/replace_process.h"
#include "platform/windows_text.h"

namespace platform {

void replaceProcess(const char* program, const char* const* argv) {
  // Names are UTF-8; the wide call takes them as they are. Windows has no
  // exec: this starts the program as a new process and ends this one.
  std::vector<std::wstring> wide;
  for (const char* const* arg = argv; *arg; ++arg)
    wide.push_back(toUtf16(*arg));
  std::vector<const wchar_t*> wideArgv;
  for (const std::wstring& arg : wide) wideArgv.push_back(arg.c_str());
  wideArgv.push_back(nullptr);
  _wexecv(toUtf16(program).c_str(), wideArgv.data());
}

namespace {

void (*abortHandler)() = nullptr;

extern "C" void onAbortSignal(int) { abortHandler(); }

}  // namespace

void whenAborting(void (*handler)()) {
  abortHandler = handler;
  std::signal(SIGABRT, onAbortSignal);
}

}  // namespace platform
