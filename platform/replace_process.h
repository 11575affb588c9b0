#pragma once

// Running another program in the place of this one, as the window does
// when it has rebuilt itself. POSIX: replace_process_posix.cpp; Windows:
// replace_process_windows.cpp.

namespace platform {

// Ends this program and goes on as `program`, started with `argv` (its
// own name first, null last; all UTF-8). Returns only when the program
// cannot be started. On POSIX it allocates nothing, so that it may be
// called from a signal handler (a program dying of a failed check can
// hand its state on), and the process stays the same one (its id, its
// parent, its terminal) with every signal unblocked. Windows has no such
// call: there the new program is a new process that the old one ends
// into.
void replaceProcess(const char* program, const char* const* argv);

// Calls `handler` when this program aborts (a failed check ends it so),
// inside the signal handler: it may do only what is safe there, such as
// replaceProcess. When it returns, the abort goes on.
void whenAborting(void (*handler)());

}  // namespace platform
