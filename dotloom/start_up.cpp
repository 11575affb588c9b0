#include "dotloom/start_up.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/opengl.h"

namespace {

// Qt reports a display it cannot open with this warning, followed by a
// fatal message about platform plugins and an abort.
const char DISPLAY_FAILURE[] = "could not connect to display";

// Keeps back what Qt says while it lives, so that a failed start says one
// line of its own instead; release() passes the messages on. A fatal
// message after the display failure ends the program then and there.
class HeldMessages {
 public:
  HeldMessages() { s_qtHandler = qInstallMessageHandler(hold); }
  ~HeldMessages() {
    qInstallMessageHandler(s_qtHandler);
    s_held.clear();
  }

  void release() {
    qInstallMessageHandler(s_qtHandler);
    passOn();
  }

 private:
  struct Message {
    QtMsgType type;
    std::string category;
    QString text;
  };

  static void passOn() {
    for (const Message& message : s_held) {
      const QMessageLogContext context(nullptr, 0, nullptr,
                                       message.category.c_str());
      s_qtHandler(message.type, context, message.text);
    }
    s_held.clear();
  }

  static void hold(QtMsgType type, const QMessageLogContext& context,
                   const QString& text) {
    if (text.startsWith(DISPLAY_FAILURE)) {
      s_displayFailed = true;
      s_display = text.mid(int(sizeof DISPLAY_FAILURE - 1)).trimmed();
    }
    if (type == QtFatalMsg && s_displayFailed) {
      const QByteArray name = s_display.toLocal8Bit();
      std::fprintf(stderr, "dotloom: cannot open display%s%s\n",
                   name.isEmpty() ? "" : " ", name.constData());
      std::fflush(stderr);
      // Inside the application's constructor: nothing may run after this.
      std::_Exit(1);
    }
    if (type == QtFatalMsg) {
      passOn();
      s_qtHandler(type, context, text);
      return;
    }
    s_held.push_back({type, context.category ? context.category : "", text});
  }

  static QtMessageHandler s_qtHandler;
  static std::vector<Message> s_held;
  static bool s_displayFailed;
  static QString s_display;
};

QtMessageHandler HeldMessages::s_qtHandler = nullptr;
std::vector<HeldMessages::Message> HeldMessages::s_held;
bool HeldMessages::s_displayFailed = false;
QString HeldMessages::s_display;

}  // namespace

std::unique_ptr<QApplication> createApplication(int& argc, char** argv) {
  HeldMessages messages;
  auto app = std::make_unique<QApplication>(argc, argv);
  messages.release();
  return app;
}

bool openGlAvailable() {
  HeldMessages messages;
  QOffscreenSurface surface;
  surface.create();
  QOpenGLContext context;
  context.setFormat(QSurfaceFormat::defaultFormat());
  bool available = context.create() && context.makeCurrent(&surface);
  if (available) {
    const QSurfaceFormat format = context.format();
    // glDrawPixels and glPixelZoom exist in desktop OpenGL only, and not
    // in a core profile.
    available = !context.isOpenGLES() &&
                format.profile() != QSurfaceFormat::CoreProfile &&
                format.version() >= qMakePair(2, 1);
    context.doneCurrent();
  }
  if (available) {
    messages.release();
  } else {
    std::fprintf(stderr, "dotloom: OpenGL 2.1 or newer is not available%s\n",
                 platform::openGlAdvice().c_str());
  }
  return available;
}
