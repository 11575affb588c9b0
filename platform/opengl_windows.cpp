#include <windows.h>
// clang-format off
#include <GL/gl.h>
// clang-format on

#include <cstdio>
#include <cstring>

#include "platform/opengl.h"

namespace platform {
namespace {

// "2.1", "4.6.0 NVIDIA 537.13": at least 2.1.
bool atLeast21(const char* version) {
  int major = 0, minor = 0;
  return version && std::sscanf(version, "%d.%d", &major, &minor) == 2 &&
         (major > 2 || (major == 2 && minor >= 1));
}

}  // namespace

bool desktopOpenGlDriver() {
  // A hidden window of its own: a context needs a device context with a
  // pixel format, which a window takes only once.
  const wchar_t CLASS[] = L"dotloom OpenGL probe";
  WNDCLASSW windowClass{};
  windowClass.style = CS_OWNDC;
  windowClass.lpfnWndProc = ::DefWindowProcW;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.lpszClassName = CLASS;
  ::RegisterClassW(&windowClass);
  const HWND window =
      ::CreateWindowExW(0, CLASS, L"", WS_OVERLAPPEDWINDOW, 0, 0, 1, 1, nullptr,
                        nullptr, windowClass.hInstance, nullptr);
  // No window at all (a service): Qt says what is missing.
  if (!window) return true;
  bool driver = false;
  const HDC device = ::GetDC(window);
  PIXELFORMATDESCRIPTOR format{};
  format.nSize = sizeof format;
  format.nVersion = 1;
  format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  format.iPixelType = PFD_TYPE_RGBA;
  format.cColorBits = 32;
  format.iLayerType = PFD_MAIN_PLANE;
  const int chosen = ::ChoosePixelFormat(device, &format);
  if (chosen && ::SetPixelFormat(device, chosen, &format)) {
    const HGLRC context = ::wglCreateContext(device);
    if (context && ::wglMakeCurrent(device, context)) {
      const char* renderer =
          reinterpret_cast<const char*>(::glGetString(GL_RENDERER));
      // Windows's own software renderer has 1.1 only.
      driver =
          atLeast21(reinterpret_cast<const char*>(::glGetString(GL_VERSION))) &&
          !(renderer && std::strcmp(renderer, "GDI Generic") == 0);
      ::wglMakeCurrent(nullptr, nullptr);
    }
    if (context) ::wglDeleteContext(context);
  }
  ::ReleaseDC(window, device);
  ::DestroyWindow(window);
  ::UnregisterClassW(CLASS, windowClass.hInstance);
  return driver;
}

std::string openGlAdvice() {
  return ": install the graphics card's driver, or put Qt's opengl32sw.dll "
         "beside dotloom.exe (windeployqt does)";
}

}  // namespace platform
