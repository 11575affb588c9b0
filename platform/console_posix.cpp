#include "platform/console.h"

namespace platform {

void useUtf8Console() {}

}  // namespace platform
