/*
 * Sets process-wide dispositions, which survive exec unless the child resets them.
 */
#include <signal.h>

#include "platform/signals.h"

namespace platform {

void ignoreWriteSignals() {
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
}

void ignoreFileSizeSignal() { ::signal(SIGXFSZ, SIG_IGN); }

}  // namespace platform
