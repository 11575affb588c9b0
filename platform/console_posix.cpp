#include <unistd.h>

#include "platform/console.h"

namespace platform {

void useUtf8Console() {}

bool errorsGoToTerminal() { return ::isatty(STDERR_FILENO) == 1; }

}  // namespace platform
