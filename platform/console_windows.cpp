#include <windows.h>

#include <cstdlib>

#include "platform/console.h"

namespace platform {
namespace {

// The code page the console had before, 0 while it is unchanged.
UINT g_previous = 0;

void restore() {
  if (g_previous) ::SetConsoleOutputCP(g_previous);
  g_previous = 0;
}

BOOL WINAPI onConsoleEvent(DWORD) {
  restore();
  // The next handler, in the end the default one, ends the program.
  return FALSE;
}

}  // namespace

// The console is the user's and outlives the program: its code page goes
// back at exit, and at Ctrl+C or the console closing.
void useUtf8Console() {
  const UINT previous = ::GetConsoleOutputCP();
  if (previous == 0 || previous == CP_UTF8 || g_previous) return;
  if (!::SetConsoleOutputCP(CP_UTF8)) return;
  g_previous = previous;
  std::atexit(restore);
  ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

bool errorsGoToTerminal() {
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

}  // namespace platform
