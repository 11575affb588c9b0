#include "dotloom/dotloom.h"

#include <QApplication>
#include <cstddef>
#include <iterator>
#include <utility>

#include "common/image_widget.h"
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

void openWindow() {
  widget = new ImageWidget(nullptr);
  widget->show();
  addSceneButtons();
}

#ifndef DOTLOOM_NO_MAIN
int main(int argc, char** argv) {
  // A write to a standard error that has gone away or beyond the file
  // size limit fails with an error the program reports or shrugs off,
  // instead of killing it.
  platform::ignoreWriteSignals();
  platform::useUtf8Console();
  // Without a graphics driver (a virtual machine, a remote desktop),
  // Windows has no OpenGL 2.1: Qt's own in software draws the window then.
  QApplication::setAttribute(platform::desktopOpenGlDriver()
                                 ? Qt::AA_UseDesktopOpenGL
                                 : Qt::AA_UseSoftwareOpenGL,
                             true);
  const std::unique_ptr<QApplication> app = createApplication(argc, argv);
  if (!openGlAvailable()) return 1;
  openWindow();
  app->exec();
  return 0;
}
#endif
