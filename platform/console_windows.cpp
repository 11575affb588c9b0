#include <windows.h>

#include "platform/console.h"

namespace platform {

void useUtf8Console() { ::SetConsoleOutputCP(CP_UTF8); }

bool errorsGoToTerminal() {
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

}  // namespace platform
