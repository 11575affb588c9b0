#pragma once

// The signals a program settles before it writes: a write that cannot
// complete then fails with an error the program reports, instead of a
// signal killing it. Windows raises neither signal: nothing to do there.
// POSIX: signals_posix.cpp; Windows: signals_windows.cpp.

namespace platform {

// Ignores SIGPIPE (the reader has gone) and SIGXFSZ (past the file size
// limit).
void ignoreWriteSignals();

// Ignores SIGXFSZ alone, for a program that is to end when the reader of
// its output has gone.
void ignoreFileSizeSignal();

}  // namespace platform
