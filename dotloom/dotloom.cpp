#include "dotloom/dotloom.h"

#include <QApplication>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <utility>

#include "common/exercise/plain_text.h"
#include "common/image_widget.h"
#include "dotloom/live_rebuild.h"
#include "dotloom/scenes.h"
#include "dotloom/start_up.h"
#include "platform/console.h"
#include "platform/opengl.h"
#include "platform/signals.h"

ImageWidget* widget = nullptr;

Image& image() { return widget->image(); }

namespace {

void show(void (*draw)(Image&)) {
  draw(image());
  widget->update();
}

// A button calls a function without arguments, so each row gets its own.
template <std::size_t row>
void showRow() {
  if (liveRebuild) liveRebuild->sceneStarts(SCENES[row].label);
  show(SCENES[row].draw);
}

template <std::size_t... row>
void addButtons(std::index_sequence<row...>) {
  (widget->addButton(SCENES[row].label, showRow<row>), ...);
}

}  // namespace

void fewLines() { show(fewLines); }
void manyLines() { show(manyLines); }
void oneTriangle() { show(oneTriangle); }
void manyTriangles() { show(manyTriangles); }
void someCircles() { show(someCircles); }
void rainbow() { show(rainbow); }
void drawClock() { show(drawClock); }
void special() { show(special); }

void addSceneButtons() {
  addButtons(std::make_index_sequence<std::size(SCENES)>());
}

void openWindow(const std::function<void()>& beforeShow) {
  widget = new ImageWidget(nullptr);
  if (beforeShow) beforeShow();
  widget->show();
  addSceneButtons();
}

#ifndef DOTLOOM_NO_MAIN
namespace {

// The program's own options, beside Qt's: --case CALL opens the
// playground on that call; --live-state STATE [--outside CALL] is how a
// rebuilt program gets the state of the one before.
struct Options {
  std::optional<check::Call> call;
  std::optional<LiveState> state;
  QString outside;
};

[[noreturn]] void refuse(const char* what, const char* text) {
  std::fprintf(stderr, "dotloom: %s%s\n", what, text);
  std::exit(2);
}

Options readOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const bool last = i + 1 == argc;
    if (std::strcmp(argv[i], "--case") == 0) {
      if (last)
        refuse("--case needs a call, as in ", "\"line(10, 10, 13, 19)\"");
      check::Call call{check::Shape::line, {}};
      const std::string error = check::parseCall(argv[++i], call);
      // The terminal sees the argument's control characters as text.
      if (!error.empty()) refuse("--case: ", check::printable(error).c_str());
      options.call = call;
    } else if (std::strcmp(argv[i], "--live-state") == 0 && !last) {
      options.state = decodeState(QByteArray(argv[++i]));
    } else if (std::strcmp(argv[i], "--outside") == 0 && !last) {
      options.outside = QString::fromUtf8(argv[++i]);
    }
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  // A write to a standard error that has gone away or beyond the file
  // size limit fails with an error the program reports or shrugs off,
  // instead of killing it.
  platform::ignoreWriteSignals();
  platform::useUtf8Console();
  // A wrong option is told before anything needs a display.
  const Options options = readOptions(argc, argv);
  // Without a graphics driver (a virtual machine, a remote desktop),
  // Windows has no OpenGL 2.1: Qt's own in software draws the window then.
  QApplication::setAttribute(platform::desktopOpenGlDriver()
                                 ? Qt::AA_UseDesktopOpenGL
                                 : Qt::AA_UseSoftwareOpenGL,
                             true);
  const std::unique_ptr<QApplication> app = createApplication(argc, argv);
  if (!openGlAvailable()) return 1;
  // Started from its build folder, it can rebuild itself (L).
  openWindow([&] {
    if (const std::optional<BuildPlace> place = buildPlace()) {
      liveRebuild = new LiveRebuild(*widget, *place);
      if (options.state) liveRebuild->restore(*options.state, options.outside);
    }
  });
  if (options.call) {
    const check::Call call = *options.call;
    widget->whenSized([call] {
      if (!widget->openPlayground(call)) {
        std::fprintf(stderr, "dotloom: %s does not fit the window's picture\n",
                     check::describe(call).c_str());
        std::fflush(stderr);
        widget->startPlayground(call.shape);
      }
    });
  }
  app->exec();
  return 0;
}
#endif
