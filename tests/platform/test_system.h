#pragma once

// The system calls that tests outside tests/platform need, so that they
// include no system header: a write to standard error that a signal
// handler may make.
// test_system_posix.cpp, test_system_windows.cpp.

// Writes `text` to standard error at once, unbuffered; safe in a signal
// handler.
void writeToStandardError(const char* text);
