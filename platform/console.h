#pragma once

// The program's console: its messages are UTF-8, as every name the
// program prints is. On Windows the console is told so; a POSIX terminal
// takes the bytes as they are. The console's earlier code page comes back
// when the program exits or is interrupted. POSIX: console_posix.cpp; Windows:
// console_windows.cpp.

namespace platform {

void useUtf8Console();

// Whether standard error is a terminal (a console), where a person may be
// watching, rather than a file or a pipe.
bool errorsGoToTerminal();

}  // namespace platform
