// Opens the dotloom window as the program does and presses its buttons
// like a user, for the pictures that scripts/screenshots keeps in docs/:
//   dotloom_screenshots [--window=FILE | LABEL]...
// LABEL clicks the button of that name ("Save" writes a screenshot as
// usual); --window writes the whole window, button row included, to FILE.
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <cstdio>

#include "common/image_widget.h"
#include "dotloom/dotloom.h"

namespace {

bool fail(const QString& what) {
  std::fprintf(stderr, "dotloom_screenshots: %s\n", qPrintable(what));
  return false;
}

bool click(const QString& label) {
  for (QPushButton* button : widget->findChildren<QPushButton*>()) {
    if (button->text() == label) {
      QTest::mouseClick(button, Qt::LeftButton);
      QTest::qWait(50);  // lets the requested repaint happen
      return true;
    }
  }
  return fail("no button \"" + label + "\"");
}

bool grabWindow(const QString& file) {
  return widget->grab().save(file, "PNG") || fail("cannot write " + file);
}

bool run(const QStringList& steps) {
  for (const QString& step : steps) {
    const bool done =
        step.startsWith("--window=") ? grabWindow(step.mid(9)) : click(step);
    if (!done) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication::setAttribute(Qt::AA_UseDesktopOpenGL, true);
  QApplication app(argc, argv);
  openWindow();
  const bool shown = QTest::qWaitForWindowExposed(widget) || fail("no window");
  return shown && run(app.arguments().mid(1)) ? 0 : 1;
}
