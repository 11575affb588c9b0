#pragma once

// The system's own OpenGL, asked before the window's toolkit starts: on
// Windows, whether a graphics driver gives the desktop OpenGL the window
// needs. Without one (a virtual machine, a remote desktop) Windows has
// only its OpenGL 1.1 in software, and the program takes Qt's software
// OpenGL instead. POSIX: opengl_posix.cpp; Windows: opengl_windows.cpp.

#include <string>

namespace platform {

// Whether the desktop OpenGL of the system's driver has version 2.1 or
// newer. POSIX: always true (the window's own check says what is missing).
bool desktopOpenGlDriver();

// What a user lacking OpenGL 2.1 can do, for the end of the message that
// says so: "" on POSIX, where the message stands alone.
std::string openGlAdvice();

}  // namespace platform
