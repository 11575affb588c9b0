#include "platform/opengl.h"

namespace platform {

bool desktopOpenGlDriver() { return true; }

std::string openGlAdvice() { return ""; }

}  // namespace platform
