#include <signal.h>
#include <unistd.h>

#include "platform/replace_process.h"

namespace platform {

void replaceProcess(const char* program, const char* const* argv) {
  // The signal mask outlives exec: a handler that calls this would leave
  // its signal blocked in the new program.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execv(program, const_cast<char* const*>(argv));
}

namespace {

void (*abortHandler)() = nullptr;

extern "C" void onAbortSignal(int) { abortHandler(); }

}  // namespace

void whenAborting(void (*handler)()) {
  abortHandler = handler;
  struct sigaction action {};
  action.sa_handler = onAbortSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGABRT, &action, nullptr);
}

}  // namespace platform
