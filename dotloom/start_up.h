#pragma once

// What the program settles before it opens its window: how it treats
// writes that cannot complete, and what it needs from the desktop (a
// display, OpenGL 2.1). A missing need ends the program with one line on
// standard error and status 1.

#include <QApplication>
#include <memory>

// Ignores SIGPIPE and SIGXFSZ, so that a write to a standard error that
// has gone away or beyond the file size limit fails with an error the
// program reports or shrugs off, instead of killing it.
void ignoreWriteSignals();

// The application object; a display that cannot be opened ends the program
// with "dotloom: cannot open display NAME".
std::unique_ptr<QApplication> createApplication(int& argc, char** argv);

// Whether a desktop OpenGL context of version 2.1 or newer with the
// fixed-function calls can be made; prints "dotloom: OpenGL 2.1 or newer
// is not available" when not.
bool openGlAvailable();
