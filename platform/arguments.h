#pragma once

// The program's command line as UTF-8, as every name crosses the platform
// layer. POSIX: arguments_posix.cpp, the bytes as the system holds them;
// Windows: arguments_windows.cpp, from the UTF-16 command line, whatever
// the ANSI code page (main's argv has every character outside it replaced).

#include <string>
#include <vector>

namespace platform {

// The arguments, the program's name first; `argc` and `argv` are main's.
std::vector<std::string> arguments(int argc, char** argv);

}  // namespace platform
