/*
 * Sets the console's output code page so UTF-8 bytes display correctly.
 */
#include <windows.h>

#include "platform/console.h"

namespace platform {

void useUtf8Console() { ::SetConsoleOutputCP(CP_UTF8); }

}  // namespace platform
