#pragma once

// What the program needs from the desktop before it opens its window (a
// display, OpenGL 2.1). A missing need ends the program with one line on
// standard error and status 1.

#include <QApplication>
#include <memory>

// The application object; a display that cannot be opened ends the program
// with "dotloom: cannot open display NAME".
std::unique_ptr<QApplication> createApplication(int& argc, char** argv);

// Whether a desktop OpenGL context of version 2.1 or newer with the
// fixed-function calls can be made; prints "dotloom: OpenGL 2.1 or newer
// is not available" when not.
bool openGlAvailable();
