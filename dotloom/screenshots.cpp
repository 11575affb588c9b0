// Opens the dotloom window as the program does and presses its buttons
// like a user, for the pictures that scripts/screenshots keeps in docs/:
//   dotloom_screenshots [--window=FILE | --view=FILE | --hover=X,Y |
//                        --wheel=X,Y,DELTA | --key=KEY[*COUNT] |
//                        --print-title | LABEL]...
// LABEL clicks the button of that name ("Save" writes a screenshot as
// usual); --window writes the whole window, button row included, to FILE;
// --view writes the drawing area under a bar with the window's title and a
// pointer drawn at the mouse. --hover moves the mouse to window position
// (X, Y), --wheel turns the wheel there by DELTA (120 a notch), --key
// presses a key (as Qt spells it: "G", "Tab", "Shift+Right") COUNT times,
// once by default; --print-title prints the window title on standard error.
#include <QApplication>
#include <QFontMetrics>
#include <QKeySequence>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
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

QPoint mouse;

bool hover(const QPoint& p) {
  mouse = p;
  QTest::mouseMove(widget->windowHandle(), p);
  return true;
}

bool turnWheel(const QPoint& p, int delta) {
  hover(p);
  QWheelEvent turn(p, widget->mapToGlobal(p), QPoint(), QPoint(0, delta),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(widget, &turn);
  QTest::qWait(50);
  return true;
}

bool pressKey(const QString& keys) {
  const QString name = keys.section('*', 0, 0);
  const int count = keys.contains('*') ? keys.section('*', 1).toInt() : 1;
  const QKeySequence sequence(name);
  if (sequence.count() != 1 || count < 1)
    return fail("no key \"" + keys + "\"");
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
  const Qt::Key key = sequence[0].key();
  const Qt::KeyboardModifiers modifiers = sequence[0].keyboardModifiers();
#else
  const int combined = sequence[0];
  const auto key = Qt::Key(combined & ~Qt::KeyboardModifierMask);
  const auto modifiers =
      Qt::KeyboardModifiers(combined & Qt::KeyboardModifierMask);
#endif
  if (key == Qt::Key_unknown) return fail("no key \"" + keys + "\"");
  for (int i = 0; i < count; ++i) QTest::keyClick(widget, key, modifiers);
  QTest::qWait(50);
  return true;
}

bool printTitle() {
  std::fprintf(stderr, "title: %s\n", qPrintable(widget->windowTitle()));
  return true;
}

// The drawing area at one pixel per window pixel, with the title above it
// as a window manager would show it and an arrow where the mouse is.
bool grabView(const QString& file) {
  const QImage area = widget->grabFramebuffer().scaled(
      widget->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
  QFont font = widget->font();
  font.setPixelSize(13);
  // A title too long for one line takes two or more.
  const int flags = Qt::AlignCenter | Qt::TextWordWrap;
  const QRect text = QFontMetrics(font).boundingRect(
      QRect(8, 0, area.width() - 16, 0), flags, widget->windowTitle());
  const int bar = std::max(24, text.height() + 10);
  QImage view(area.width(), area.height() + bar, QImage::Format_RGB32);
  view.fill(QColor(53, 53, 53));
  QPainter painter(&view);
  painter.drawImage(0, bar, area);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(QRect(8, 0, view.width() - 16, bar), flags,
                   widget->windowTitle());
  QPainterPath arrow;
  arrow.moveTo(0, 0);
  arrow.lineTo(0, 17);
  arrow.lineTo(4, 13);
  arrow.lineTo(7, 20);
  arrow.lineTo(10, 19);
  arrow.lineTo(7, 12);
  arrow.lineTo(12, 12);
  arrow.closeSubpath();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(mouse + QPoint(0, bar));
  painter.setPen(QPen(Qt::black, 1.2));
  painter.setBrush(Qt::white);
  painter.drawPath(arrow);
  painter.end();
  return view.save(file, "PNG") || fail("cannot write " + file);
}

// "X,Y[,Z]" as numbers.
QList<int> numbers(const QString& text) {
  QList<int> values;
  for (const QString& part : text.split(',')) values << part.toInt();
  return values;
}

bool run(const QStringList& steps) {
  for (const QString& step : steps) {
    const QString value = step.section('=', 1);
    const QList<int> n = numbers(value);
    bool done;
    if (step.startsWith("--window=")) {
      done = grabWindow(value);
    } else if (step.startsWith("--view=")) {
      done = grabView(value);
    } else if (step.startsWith("--hover=") && n.size() == 2) {
      done = hover({n[0], n[1]});
    } else if (step.startsWith("--wheel=") && n.size() == 3) {
      done = turnWheel({n[0], n[1]}, n[2]);
    } else if (step.startsWith("--key=")) {
      done = pressKey(value);
    } else if (step == "--print-title") {
      done = printTitle();
    } else {
      done = click(step);
    }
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
