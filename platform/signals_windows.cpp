#include "platform/signals.h"

namespace platform {

// A write past the end of a pipe or of a disk fails with an error on
// Windows; no signal stops the program.
void ignoreWriteSignals() {}

void ignoreFileSizeSignal() {}

}  // namespace platform
