// Opens the dotloom window as the program does and presses its buttons
// like a user, for the pictures that scripts/screenshots keeps in docs/:
//   dotloom_screenshots [--window=FILE | --key=KEY[*COUNT] | --print-title |
//                        LABEL]...
// LABEL clicks the button of that name ("Save" writes a screenshot as
// usual); --window writes the whole window, button row included, to FILE;
// --key presses a key (as Qt spells it: "O", "Shift+Right") COUNT times,
// once by default; --print-title prints the window title on standard error.
#include <QApplication>
#include <QKeySequence>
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

bool pressKey(const QString& spec) {
  const QString name = spec.section('*', 0, 0);
  const int count = spec.contains('*') ? spec.section('*', 1).toInt() : 1;
  const QKeySequence sequence(name);
  if (sequence.count() != 1 || count < 1)
    return fail("no key \"" + spec + "\"");
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
  const Qt::Key key = sequence[0].key();
  const Qt::KeyboardModifiers modifiers = sequence[0].keyboardModifiers();
#else
  const int combined = sequence[0];
  const auto key = Qt::Key(combined & ~Qt::KeyboardModifierMask);
  const auto modifiers =
      Qt::KeyboardModifiers(combined & Qt::KeyboardModifierMask);
#endif
  if (key == Qt::Key_unknown) return fail("no key \"" + spec + "\"");
  for (int i = 0; i < count; ++i) QTest::keyClick(widget, key, modifiers);
  QTest::qWait(50);
  return true;
}

bool printTitle() {
  std::fprintf(stderr, "title: %s\n", qPrintable(widget->windowTitle()));
  return true;
}

bool run(const QStringList& steps) {
  for (const QString& step : steps) {
    const bool done = step.startsWith("--window=") ? grabWindow(step.mid(9))
                      : step.startsWith("--key=")  ? pressKey(step.mid(6))
                      : step == "--print-title"    ? printTitle()
                                                   : click(step);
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
