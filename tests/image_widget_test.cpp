// The real window under a real display and OpenGL context: look, layout,
// keys, resizing, the pixels it presents and the screenshots it saves.
#include "common/image_widget.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Collects what is written to file descriptor 2 while it lives, through a
// pipe so that limits on regular files cannot interfere.
class StderrCapture {
 public:
  StderrCapture() {
    if (pipe(m_pipe) != 0) qFatal("pipe failed");
    m_saved = dup(2);
    dup2(m_pipe[1], 2);
    close(m_pipe[1]);
  }
  ~StderrCapture() { finish(); }

  QByteArray finish() {
    if (m_saved >= 0) {
      dup2(m_saved, 2);
      close(m_saved);
      m_saved = -1;
      char buffer[4096];
      for (ssize_t n; (n = read(m_pipe[0], buffer, sizeof buffer)) > 0;) {
        m_text.append(buffer, int(n));
      }
      close(m_pipe[0]);
    }
    return m_text;
  }

 private:
  int m_pipe[2];
  int m_saved = -1;
  QByteArray m_text;
};

void noop() {}

int clicks = 0;
void countClick() { ++clicks; }

QList<bool> all(int count, bool value) {
  QList<bool> values;
  for (int i = 0; i < count; ++i) values << value;
  return values;
}

bool isWhite(const rgba8& c) {
  return c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
}

// A different colour for every pixel of a 200 x 150 image, never black and
// never the grid's grey, so that a window pixel tells which image pixel it
// shows: red is x, green is y.
rgba8 pattern(unsigned x, unsigned y) {
  return {std::uint8_t(x), std::uint8_t(y), std::uint8_t(x * 7 + y * 3 + 1),
          255};
}

const QRgb BLACK = qRgb(0, 0, 0);
const QRgb GRID = qRgb(128, 128, 128);

// The screen scale the suite runs at (QT_SCALE_FACTOR, a decimal).
double scale() {
  bool ok = false;
  const double ratio = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
  return ok ? ratio : 1;
}

// The framebuffer pixel under a window position, counted from the top.
QPoint devicePixel(QPoint p) {
  return {int(std::floor(p.x() * scale())), int(std::floor(p.y() * scale()))};
}

// The title that names the pattern pixel a window pixel shows.
QString titleFor(QRgb shown) {
  if (shown == BLACK) return "dotloom";
  return QString::fromUtf8("dotloom — x %1, y %2 — rgba %1 %2 %3 255")
      .arg(qRed(shown))
      .arg(qGreen(shown))
      .arg(qBlue(shown));
}

// Splits a line of window pixels into runs of one colour and checks that
// the runs inside the line (the two at its ends may be cut by the edges)
// are `block` pixels long and show neighbouring image pixels, `step` apart
// in `channel` (red: columns, green: rows). Returns what is wrong, if
// anything.
QString checkRuns(const std::vector<QRgb>& line, int block, int step,
                  int (*channel)(QRgb)) {
  struct Run {
    QRgb color;
    int start, length;
  };
  std::vector<Run> runs;
  for (int i = 0; i < int(line.size()); ++i) {
    if (runs.empty() || runs.back().color != line[size_t(i)]) {
      runs.push_back({line[size_t(i)], i, 0});
    }
    ++runs.back().length;
  }
  for (size_t k = 1; k + 1 < runs.size(); ++k) {
    if (runs[k].color == BLACK || runs[k].length != block) {
      return QString("run of %1 at %2 is %3 long, expected %4")
          .arg(runs[k].color, 0, 16)
          .arg(runs[k].start)
          .arg(runs[k].length)
          .arg(block);
    }
  }
  for (size_t k = 1; k < runs.size(); ++k) {
    if (runs[k - 1].color == BLACK || runs[k].color == BLACK) continue;
    if (channel(runs[k].color) - channel(runs[k - 1].color) != step) {
      return QString("runs at %1 and %2 show %3 and %4")
          .arg(runs[k - 1].start)
          .arg(runs[k].start)
          .arg(runs[k - 1].color, 0, 16)
          .arg(runs[k].color, 0, 16);
    }
  }
  return QString();
}

// The grid lies on the first column and the bottom row of every block (as
// the picture without it shows them) and nowhere else; at the left and
// bottom edges either is right.
QString checkGrid(const QImage& grid, const QImage& plain) {
  for (int y = 0; y < plain.height(); ++y) {
    for (int x = 0; x < plain.width(); ++x) {
      const QRgb here = plain.pixel(x, y), shown = grid.pixel(x, y);
      if (x == 0 || y == plain.height() - 1) {
        if (shown == here || shown == GRID) continue;
      } else {
        const bool onGrid = plain.pixel(x - 1, y) != here ||
                            plain.pixel(x, y + 1) != here ||
                            plain.pixel(x - 1, y + 1) != here;
        if (shown == (onGrid ? GRID : here)) continue;
      }
      return QString("window pixel (%1, %2) is %3 with the grid, %4 without")
          .arg(x)
          .arg(y)
          .arg(shown, 0, 16)
          .arg(here, 0, 16);
    }
  }
  return QString();
}

void writeFile(const QString& name, const QByteArray& contents) {
  QFile file(name);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(contents);
}

QByteArray readFile(const QString& name) {
  QFile file(name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class ImageWidgetTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<ImageWidget> m_widget;
  std::unique_ptr<QTemporaryDir> m_folder;
  QString m_startFolder = QDir::currentPath();

  QList<QPushButton*> buttons() const {
    return m_widget->findChildren<QPushButton*>(QString(),
                                                Qt::FindDirectChildrenOnly);
  }
  QPushButton* button(const QString& text) const {
    for (QPushButton* b : buttons()) {
      if (b->text() == text) return b;
    }
    return nullptr;
  }
  // The visibility of every button, in child order.
  QList<bool> visibility() const {
    QList<bool> visible;
    for (QPushButton* b : buttons()) visible << b->isVisible();
    return visible;
  }
  // Clicks "Save" and returns what it printed.
  QByteArray clickSave() {
    StderrCapture capture;
    QTest::mouseClick(button("Save"), Qt::LeftButton);
    return capture.finish();
  }
  // Buttons added to a shown window appear once events are processed.
  void addButtons(int count, void (*func)() = noop) {
    for (int i = 0; i < count; ++i) {
      m_widget->addButton(std::string(1, char('A' + i)), func);
    }
    QTRY_COMPARE(visibility(), all(count + 1, true));
  }
  // Whether `order` reads left to right and row by row down to "Save" at
  // the right end of the bottom row, each button whole and inside the
  // window of the given size.
  bool isFlowedIn(const QList<QPushButton*>& order, QSize size) const {
    if (m_widget->size() != size) return false;
    const QRect window(QPoint(0, 0), size);
    for (int i = 0; i < order.size(); ++i) {
      const QRect r = order[i]->geometry();
      if (!window.contains(r) || r.width() < order[i]->sizeHint().width() ||
          r.height() < order[i]->sizeHint().height())
        return false;
      if (i == 0) continue;
      const QRect before = order[i - 1]->geometry();
      const bool sameRow = r.top() == before.top() && r.left() > before.right();
      const bool nextRow = r.top() > before.bottom();
      if (!sameRow && !nextRow) return false;
    }
    const QRect save = order.last()->geometry();
    return save.right() > size.width() - 20 &&
           save.bottom() > size.height() - 20;
  }
  void enterFreshFolder() {
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    QVERIFY(QDir::setCurrent(m_folder->path()));
  }
  QStringList entries() const {
    return QDir().entryList(
        QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
        QDir::Name);
  }

  // What the drawing area shows now, one pixel per device pixel.
  QImage shot() const {
    return m_widget->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
  }
  void showPattern() {
    Image& image = m_widget->image();
    for (unsigned y = 0; y < image.height(); ++y) {
      for (unsigned x = 0; x < image.width(); ++x)
        image.put(x, y, pattern(x, y));
    }
    m_widget->update();
  }
  std::vector<std::uint8_t> imageBytes() const {
    const Image& image = m_widget->image();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(image.data());
    return {bytes, bytes + 4 * size_t(image.width()) * image.height()};
  }
  void hideButtons() {
    QTest::keyClick(m_widget.get(), Qt::Key_Tab);
    QCOMPARE(visibility(), all(1, false));
  }
  // Resizes the window as another X client would, past the widget.
  void resizeThroughX(QSize size) {
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    QVERIFY(!xcb_connection_has_error(x));
    const uint32_t values[] = {uint32_t(size.width()), uint32_t(size.height())};
    xcb_configure_window(x, xcb_window_t(m_widget->winId()),
                         XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    // A reply comes once the server has done what was asked before.
    free(xcb_get_geometry_reply(
        x, xcb_get_geometry(x, xcb_window_t(m_widget->winId())), nullptr));
    xcb_disconnect(x);
  }
  // Moves the mouse there through the window and returns the title.
  QString hover(QPoint p) {
    QTest::mouseMove(m_widget->windowHandle(), p);
    return m_widget->windowTitle();
  }
  // Turns the wheel with the mouse there.
  void wheel(QPoint p, int angleDelta) {
    hover(p);
    QWheelEvent turn(p, m_widget->mapToGlobal(p), QPoint(),
                     QPoint(0, angleDelta), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_widget.get(), &turn);
  }
  void drag(QPoint from, QPoint to) {
    QWindow* window = m_widget->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(window, (from + to) / 2);
    QTest::mouseMove(window, to);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, to);
  }
  // Runs steps written "wheel X Y DELTA", "drag X0 Y0 X1 Y1" or "key K".
  void act(const QStringList& steps) {
    for (const QString& step : steps) {
      const QStringList w = step.split(' ');
      const auto n = [&w](int i) { return w.value(i).toInt(); };
      if (w[0] == "wheel") wheel({n(1), n(2)}, n(3));
      if (w[0] == "drag") drag({n(1), n(2)}, {n(3), n(4)});
      if (w[0] == "key") QTest::keyClick(m_widget.get(), w[1].at(0).toLatin1());
    }
  }
  // Window positions on both sides of block edges, and in between; not
  // (0, 0), which QTest takes for "the middle of the window".
  static QList<QPoint> probes() {
    QList<QPoint> points;
    for (int x : {0, 3, 4, 5, 101, 398, 399, 400, 555, 797, 798, 799}) {
      for (int y : {0, 1, 2, 299, 300, 301, 450, 597, 598, 599})
        if (x != 0 || y != 0) points << QPoint(x, y);
    }
    return points;
  }

 private slots:
  // The real pointer goes to the far corner of the screen, outside every
  // window of the tests that share the display: windows opening and closing
  // under it would otherwise send this one real enter and leave events.
  void initTestCase() {
    QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight());
  }
  void init() {
    m_widget = std::make_unique<ImageWidget>();
    m_widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_widget.get()));
    QTRY_COMPARE(m_widget->image().width(), 200u);
  }
  void cleanup() {
    m_widget.reset();
    QDir::setCurrent(m_startFolder);
    m_folder.reset();
  }

  void darkPaletteForEveryGroup_data() {
    QTest::addColumn<int>("role");
    QTest::addColumn<QColor>("color");
    const QColor grey(53, 53, 53), blue(42, 130, 218);
    const std::pair<QPalette::ColorRole, QColor> roles[] = {
        {QPalette::Window, grey},
        {QPalette::WindowText, Qt::white},
        {QPalette::Base, QColor(25, 25, 25)},
        {QPalette::AlternateBase, grey},
        {QPalette::ToolTipBase, Qt::white},
        {QPalette::ToolTipText, Qt::white},
        {QPalette::Text, Qt::white},
        {QPalette::Button, grey},
        {QPalette::ButtonText, Qt::white},
        {QPalette::BrightText, Qt::red},
        {QPalette::Link, blue},
        {QPalette::Highlight, blue},
        {QPalette::HighlightedText, Qt::black},
    };
    for (const auto& [role, color] : roles) {
      QTest::newRow(QByteArray::number(role)) << int(role) << color;
    }
  }
  void darkPaletteForEveryGroup() {
    QFETCH(int, role);
    QFETCH(QColor, color);
    const QPalette palette = QApplication::palette();
    for (auto group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
      QCOMPARE(palette.color(group, QPalette::ColorRole(role)), color);
    }
    QCOMPARE(m_widget->palette().color(QPalette::Window), QColor(53, 53, 53));
  }

  void fusionStyleAndStyleSheet() {
    // Under a style sheet the application style wraps the one installed.
    QStyle* style = QApplication::style();
    if (auto* base = style->findChild<QStyle*>()) style = base;
    QCOMPARE(style->metaObject()->className(), "QFusionStyle");
    QCOMPARE(qApp->styleSheet(),
             QString("* { font-size: 10px; } QToolTip { color: #ffffff; "
                     "background-color: #2a82da; border: 1px solid white; }"));
  }

  void windowAndImageSizes() {
    QCOMPARE(m_widget->size(), QSize(800, 600));
    QCOMPARE(m_widget->image().height(), 150u);
  }

  // [A, B, C, Save] along the bottom edge, "Save" at the right end; each
  // calls its function.
  void buttonsSitInAddedOrderThenSave() {
    clicks = 0;
    for (const char* text : {"A", "B", "C"})
      m_widget->addButton(text, countClick);
    auto* row = m_widget->layout()->itemAt(1)->layout();
    QVERIFY(row);
    QStringList order;
    for (int i = 0; i < row->count(); ++i) {
      auto* b = qobject_cast<QPushButton*>(row->itemAt(i)->widget());
      order << (b ? b->text() : "?");
    }
    QCOMPARE(order, QStringList({"A", "B", "C", "Save"}));

    const auto leftToRight = [this] {
      const char* texts[] = {"A", "B", "C", "Save"};
      for (int i = 0; i < 3; ++i) {
        if (button(texts[i])->geometry().right() >= button(texts[i + 1])->x()) {
          return false;
        }
      }
      return true;
    };
    QTRY_VERIFY(leftToRight());
    QCOMPARE(button("A")->y(), button("Save")->y());
    QVERIFY(button("A")->x() < 20);
    QVERIFY(button("Save")->geometry().right() > 780);
    QVERIFY(button("Save")->geometry().bottom() > 580);

    QTest::mouseClick(button("B"), Qt::LeftButton);
    QCOMPARE(clicks, 1);
  }

  // However many buttons there are, the window keeps its size and the
  // buttons wrap onto rows along the bottom edge, in order, "Save" last,
  // none cut or overlapping; a resize lays them out again.
  void buttonsWrapInsideTheWindow_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("label");
    QTest::newRow("9 short") << 9 << "Many Lines";
    QTest::newRow("10 long") << 10 << "Many Triangles";
    QTest::newRow("40") << 40 << "Scene with a long label";
  }
  void buttonsWrapInsideTheWindow() {
    QFETCH(int, count);
    QFETCH(QString, label);
    for (int i = 0; i < count; ++i)
      m_widget->addButton(QString("%1 %2").arg(label).arg(i).toStdString(),
                          noop);
    QList<QPushButton*> order;
    for (int i = 0; i < count; ++i)
      order << button(QString("%1 %2").arg(label).arg(i));
    order << button("Save");

    for (const QSize size :
         {QSize(800, 600), QSize(431, 600), QSize(800, 600)}) {
      m_widget->resize(size);
      QTRY_VERIFY(isFlowedIn(order, size));
      QCOMPARE(m_widget->size(), size);
    }
    const int rows =
        1 + (order.last()->y() - order.first()->y()) / order.first()->height();
    QVERIFY2(count < 10 || rows > 1, qPrintable(QString::number(rows)));
  }

  void tabTogglesAllButtons() {
    addButtons(8);
    const QList<bool> shown = all(9, true), hidden = all(9, false);
    QCOMPARE(visibility(), shown);
    QTest::keyClick(m_widget.get(), Qt::Key_Tab);
    QCOMPARE(visibility(), hidden);
    QTest::keyClick(m_widget.get(), Qt::Key_Tab);
    QCOMPARE(visibility(), shown);

    // From a focused button the press reaches the window all the same, and
    // focus stays where it was.
    m_widget->activateWindow();
    buttons().first()->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), buttons().first());
    QTest::keyClick(buttons().first(), Qt::Key_Tab);
    QCOMPARE(visibility(), hidden);
    QTest::keyClick(m_widget.get(), Qt::Key_Tab);
    QCOMPARE(visibility(), shown);
    QCOMPARE(QApplication::focusWidget(), buttons().first());

    // Held down, Tab toggles once per repeated press.
    QTest::keyPress(m_widget.get(), Qt::Key_Tab);
    QCOMPARE(visibility(), hidden);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, "\t", true);
    QApplication::sendEvent(m_widget.get(), &repeat);
    QCOMPARE(visibility(), shown);
  }

  void otherKeysChangeNothing_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Shift+Tab")
        << int(Qt::Key_Backtab) << int(Qt::ShiftModifier);
    QTest::newRow("Space") << int(Qt::Key_Space) << 0;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << 0;
    QTest::newRow("Return") << int(Qt::Key_Return) << 0;
    QTest::newRow("S") << int(Qt::Key_S) << 0;
  }
  void otherKeysChangeNothing() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    addButtons(1);
    const QList<bool> shown = all(2, true), hidden = all(2, false);
    for (const QList<bool>& before : {shown, hidden}) {
      QCOMPARE(visibility(), before);
      QTest::keyClick(m_widget.get(), Qt::Key(key),
                      Qt::KeyboardModifiers(modifiers));
      QCOMPARE(visibility(), before);
      QTest::keyClick(m_widget.get(), Qt::Key_Tab);
    }
  }

  // No button takes the keyboard focus, neither at start nor from a click,
  // so Space or Return never presses one.
  void buttonsTakeNoFocus() {
    enterFreshFolder();
    clicks = 0;
    m_widget->addButton("A", countClick);
    QTRY_VERIFY(button("A")->isVisible());
    m_widget->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_widget.get()));
    QWindow* window = m_widget->windowHandle();
    QTest::keyClick(window, Qt::Key_Space);
    QTest::mouseClick(button("A"), Qt::LeftButton);
    QCOMPARE(clicks, 1);
    QVERIFY(!qobject_cast<QPushButton*>(QApplication::focusWidget()));
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
      QTest::keyClick(window, key);
    QCOMPARE(clicks, 1);
    QCOMPARE(entries(), QStringList());
    QCOMPARE(visibility(), all(2, true));
    // Tab, sent the same way, still reaches the window.
    QTest::keyClick(window, Qt::Key_Tab);
    QCOMPARE(visibility(), all(2, false));
  }

  // The image keeps a quarter of the window, cleared; the rest is black.
  void resizeKeepsQuarterAndClears() {
    m_widget->image().put(10, 10, {0, 0, 0, 255});
    m_widget->resize(803, 601);
    QTRY_COMPARE(m_widget->size(), QSize(803, 601));
    QCOMPARE(m_widget->image().width(), 200u);
    QCOMPARE(m_widget->image().height(), 150u);
    const rgba8* pixels = m_widget->image().data();
    for (unsigned i = 0; i < 200 * 150; ++i) QVERIFY(isWhite(pixels[i]));

    const QImage shot =
        m_widget->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shot.size(), QSize(803, 601));
    for (int y = 0; y < shot.height(); ++y) {
      for (int x = 0; x < shot.width(); ++x) {
        const bool strip = x >= 800 || y < 1;
        QCOMPARE(shot.pixel(x, y), strip ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
      }
    }
  }

  // Each image pixel covers an even block of 4 x the device pixel ratio
  // device pixels on each side (QT_SCALE_FACTOR, when set), row 0 at the
  // bottom, and no device pixel of the drawing area is left black.
  void framebufferShowsImageAtZoom() {
    const double ratio = scale();
    QCOMPARE(m_widget->devicePixelRatioF(), ratio);
    showPattern();

    const QImage shot = this->shot();
    const double zoom = 4 * ratio;
    QCOMPARE(zoom, std::round(zoom));
    const QSize device(int(std::lround(800 * ratio)),
                       int(std::lround(600 * ratio)));
    QCOMPARE(shot.size(), device);
    int black = 0;
    for (int y = 0; y < shot.height(); ++y) {
      const unsigned row = unsigned((shot.height() - 1 - y) / int(zoom));
      const QRgb* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
      for (int x = 0; x < shot.width(); ++x) {
        black += line[x] == BLACK;
        const rgba8 c = pattern(unsigned(x / int(zoom)), row);
        if (line[x] != qRgb(c.r, c.g, c.b)) {
          QFAIL(qPrintable(QString("window pixel (%1, %2) is %3, expected %4")
                               .arg(x)
                               .arg(y)
                               .arg(line[x], 0, 16)
                               .arg(qRgb(c.r, c.g, c.b), 0, 16)));
        }
      }
    }
    QCOMPARE(black, 0);
  }

  // The title names the image pixel the window shows under the mouse, and
  // its value; off the image, over a button and after the mouse left it is
  // "dotloom".
  void readoutNamesTheHoveredPixel_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("4x") << QStringList();
    QTest::newRow("zoomed")
        << QStringList({"wheel 301 222 120", "wheel 555 450 120"});
    QTest::newRow("zoomed and panned")
        << QStringList({"wheel 100 500 120", "drag 400 300 130 390"});
    QTest::newRow("zoomed out, with strips")
        << QStringList({"wheel 399 300 -120"});
    QTest::newRow("zoomed out and panned")
        << QStringList({"wheel 0 599 -240", "drag 10 590 300 400"});
  }
  void readoutNamesTheHoveredPixel() {
    QFETCH(QStringList, steps);
    showPattern();
    QCOMPARE(m_widget->windowTitle(), QString("dotloom"));
    QCOMPARE(hover(button("Save")->geometry().center()), QString("dotloom"));
    hideButtons();
    const auto before = imageBytes();
    act(steps);

    const QImage shown = shot();
    int onImage = 0;
    for (const QPoint& p : probes()) {
      const QRgb c = shown.pixel(devicePixel(p));
      onImage += c != BLACK;
      const auto at = [&p](const QString& title) {
        return QString("(%1, %2): %3").arg(p.x()).arg(p.y()).arg(title);
      };
      QCOMPARE(at(hover(p)), at(titleFor(c)));
    }
    QVERIFY(onImage > 0);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(m_widget.get(), &leave);
    QCOMPARE(m_widget->windowTitle(), QString("dotloom"));
    QCOMPARE(imageBytes(), before);
  }

  // One notch doubles or halves the zoom, between 1 and 64, and the image
  // pixel under the cursor stays under it; parts of a notch add up.
  void wheelZoomsAboutTheCursor_data() {
    QTest::addColumn<QPoint>("cursor");
    for (const QPoint p : {QPoint(425, 297), QPoint(0, 1), QPoint(799, 599),
                           QPoint(3, 596), QPoint(123, 321)}) {
      QTest::newRow(qPrintable(QString("%1, %2").arg(p.x()).arg(p.y()))) << p;
    }
  }
  void wheelZoomsAboutTheCursor() {
    QFETCH(QPoint, cursor);
    const double ratio = scale();
    showPattern();
    hideButtons();
    const auto before = imageBytes();
    const QString under = hover(cursor);
    QVERIFY(under != "dotloom");
    const QPoint d = devicePixel(cursor);
    const auto checkZoom = [&](int zoom) {
      const QImage shown = shot();
      const double block = zoom * ratio;
      if (block < 1) return;  // smaller than a device pixel
      QCOMPARE(hover(cursor), under);
      if (block != std::round(block)) return;  // uneven by nature
      std::vector<QRgb> row, column;
      for (int x = 0; x < shown.width(); ++x)
        row.push_back(shown.pixel(x, d.y()));
      for (int y = shown.height(); y-- > 0;)
        column.push_back(shown.pixel(d.x(), y));
      const QString rowFault = checkRuns(row, int(block), 1, qRed);
      const QString columnFault = checkRuns(column, int(block), 1, qGreen);
      QVERIFY2(rowFault.isEmpty(),
               qPrintable(QString("zoom %1: %2").arg(zoom).arg(rowFault)));
      QVERIFY2(columnFault.isEmpty(),
               qPrintable(QString("zoom %1: %2").arg(zoom).arg(columnFault)));
    };

    const QImage at4 = shot();
    for (int step = 0; step < 3; ++step) {
      QCOMPARE(shot(), at4);
      wheel(cursor, 40);  // a third of a notch
    }
    checkZoom(8);
    for (const int zoom : {16, 32, 64, 64}) {
      wheel(cursor, 120);
      checkZoom(zoom);
    }
    for (const int zoom : {32, 16, 8, 4, 2, 1, 1}) {
      wheel(cursor, -120);
      checkZoom(zoom);
    }
    QCOMPARE(imageBytes(), before);
    QCOMPARE(m_widget->image().width(), 200u);
  }

  // Dragging with the left button from the image moves it with the mouse;
  // from the black strips it does nothing.
  void draggingPans() {
    showPattern();
    hideButtons();
    const auto before = imageBytes();
    wheel({400, 300}, 120);
    const QImage start = shot();
    const QPoint from(400, 300), to(370, 324);
    const QString grabbed = hover(from);
    QWindow* window = m_widget->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(window, {390, 310});
    QTest::mouseMove(window, to);
    QCOMPARE(m_widget->windowTitle(), grabbed);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, to);
    QCOMPARE(m_widget->windowTitle(), grabbed);

    const QImage moved = shot();
    const QPoint shift = devicePixel(to) - devicePixel(from);
    QVERIFY(moved != start);
    for (int y = 0; y < start.height(); ++y) {
      for (int x = 0; x < start.width(); ++x) {
        const QPoint there = QPoint(x, y) + shift;
        if (!moved.rect().contains(there)) continue;
        if (moved.pixel(there) != start.pixel(x, y)) {
          QFAIL(qPrintable(
              QString("window pixel (%1, %2) did not move to (%3, %4)")
                  .arg(x)
                  .arg(y)
                  .arg(there.x())
                  .arg(there.y())));
        }
      }
    }

    // A release the window never saw (let go outside it, say) ends the
    // drag: a later move without the button pans nothing.
    const QImage released = shot();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, to);
    QMouseEvent unheld(QEvent::MouseMove, QPointF(300, 200), Qt::NoButton,
                       Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(m_widget.get(), &unheld);
    QCOMPARE(shot(), released);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, {300, 200});

    QTest::keyClick(m_widget.get(), Qt::Key_0);
    wheel({0, 599}, -120);  // zoom 2: the image fills the lower-left quarter
    const QImage quarter = shot();
    QCOMPARE(quarter.pixel(devicePixel({700, 100})), BLACK);
    drag({700, 100}, {600, 200});
    QCOMPARE(shot(), quarter);
    QCOMPARE(imageBytes(), before);
  }

  void zeroRestoresTheFourTimesView() {
    showPattern();
    hideButtons();
    const auto before = imageBytes();
    const QImage at4 = shot();
    for (const QStringList& steps :
         {QStringList({"wheel 200 100 240", "drag 300 300 100 500"}),
          QStringList({"wheel 700 100 -240", "drag 10 590 400 300"}),
          QStringList({"key G", "wheel 10 10 360"})}) {
      act(steps);
      QVERIFY(shot() != at4);
      QTest::keyClick(m_widget.get(), Qt::Key_0);
      QCOMPARE(shot(), at4);
      QCOMPARE(hover({401, 299}), titleFor(at4.pixel(devicePixel({401, 299}))));
    }

    // In the middle of a drag, 0 ends it too.
    QWindow* window = m_widget->windowHandle();
    wheel({400, 300}, 120);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, {400, 300});
    QTest::mouseMove(window, {380, 310});
    QTest::keyClick(m_widget.get(), Qt::Key_0);
    QTest::mouseMove(window, {300, 250});
    QCOMPARE(shot(), at4);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, {300, 250});
    QCOMPARE(imageBytes(), before);
  }

  // G toggles lines between image pixels, shown at zoom 8 and more only,
  // drawn over the picture and never into the image.
  void gridOnlyAtZoomEightAndMore() {
    showPattern();
    hideButtons();
    const auto before = imageBytes();
    const QImage at4 = shot();
    QTest::keyClick(m_widget.get(), Qt::Key_G);  // on, but not at zoom 4
    QCOMPARE(shot(), at4);

    // Zoom 8 with the image's top-right corner in the window, then 16.
    for (const QStringList& steps :
         {QStringList({"wheel 799 0 120", "drag 700 100 600 200"}),
          QStringList({"wheel 500 300 120"})}) {
      act(steps);
      const QImage grid = shot();
      QTest::keyClick(m_widget.get(), Qt::Key_G);
      const QImage plain = shot();
      QVERIFY(grid != plain);
      const QString fault = checkGrid(grid, plain);
      QVERIFY2(fault.isEmpty(), qPrintable(fault));
      QTest::keyClick(m_widget.get(), Qt::Key_G);
      QCOMPARE(shot(), grid);
      QCOMPARE(hover({650, 250}),
               titleFor(plain.pixel(devicePixel({650, 250}))));
    }
    QTest::keyClick(m_widget.get(), Qt::Key_0);
    QCOMPARE(shot(), at4);
    QCOMPARE(imageBytes(), before);
  }

  // Save writes the whole drawing area as the view shows it.
  void saveWritesTheViewAsShown() {
    enterFreshFolder();
    showPattern();
    hideButtons();
    act({"wheel 300 200 120", "key G", "drag 300 200 250 260"});
    const QImage shown = shot();
    QTest::keyClick(m_widget.get(), Qt::Key_Tab);
    QCOMPARE(clickSave(), QByteArray("saved screenshot0000.png\n"));
    QImage saved;
    QVERIFY(saved.load("screenshot0000.png", "PNG"));
    saved = saved.convertToFormat(QImage::Format_RGB32);
    saved.setDevicePixelRatio(shown.devicePixelRatio());
    QCOMPARE(saved, shown);
  }

  // The window never grows beyond what its OpenGL context can draw: a
  // resize past the limit stops there, and the image is drawn up to the
  // far edge instead of a black window. Without a window manager nothing
  // holds a window to its maximum size: the X server resizes it as any
  // client asks, and the window goes back to the limit itself.
  void sizeStopsAtTheContextsLimit_data() {
    QTest::addColumn<bool>("throughX");
    QTest::newRow("asked of the widget") << false;
    QTest::newRow("set by the X server") << true;
  }
  void sizeStopsAtTheContextsLimit() {
    QFETCH(bool, throughX);
    m_widget->makeCurrent();
    QOpenGLFunctions* gl = m_widget->context()->functions();
    GLint viewport[2] = {0, 0}, texture = 0, renderbuffer = 0;
    gl->glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    gl->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    gl->glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    m_widget->doneCurrent();
    const int ratio = int(m_widget->devicePixelRatio());
    const QSize limit(std::min({viewport[0], texture, renderbuffer}) / ratio,
                      std::min({viewport[1], texture, renderbuffer}) / ratio);
    QVERIFY(limit.width() > 800 && limit.height() > 600);
    QCOMPARE(m_widget->maximumSize(), limit);

    // Wide and short, then narrow and tall, to keep the buffers small.
    for (const QSize& asked : {QSize(limit.width() + 1000, 120),
                               QSize(240, limit.height() + 1000)}) {
      if (throughX)
        resizeThroughX(asked * ratio);
      else
        m_widget->resize(asked);
      const QSize expected = asked.boundedTo(limit);
      QTRY_COMPARE(m_widget->size(), expected);
      const unsigned width = unsigned(expected.width()) / 4;
      const unsigned height = unsigned(expected.height()) / 4;
      QCOMPARE(m_widget->image().width(), width);
      QCOMPARE(m_widget->image().height(), height);

      const QImage shot = m_widget->grabFramebuffer();
      QCOMPARE(shot.size(), expected * ratio);
      const int right = int(width) * 4 * ratio - 1;
      const int bottom = shot.height() - 1;
      QCOMPARE(shot.pixel(right, bottom), qRgb(255, 255, 255));
      QCOMPARE(shot.pixel(right, bottom + 1 - int(height) * 4 * ratio),
               qRgb(255, 255, 255));
    }
  }

  // Whatever already holds a name is left alone and the next number used.
  void saveTakesFirstFreeName_data() {
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << QStringList() << "screenshot0000.png";
    QTest::newRow("files") << QStringList({"file:screenshot0000.png",
                                           "file:screenshot0001.png"})
                           << "screenshot0002.png";
    QTest::newRow("gap") << QStringList({"file:screenshot0001.png"})
                         << "screenshot0000.png";
    QTest::newRow("folder")
        << QStringList({"folder:screenshot0000.png"}) << "screenshot0001.png";
    QTest::newRow("link to a file")
        << QStringList({"file:keep.png", "link:screenshot0000.png>keep.png"})
        << "screenshot0001.png";
    QTest::newRow("dangling link")
        << QStringList({"link:screenshot0000.png>absent.png"})
        << "screenshot0001.png";
    QTest::newRow("all kinds")
        << QStringList({"file:screenshot0000.png", "folder:screenshot0001.png",
                        "link:screenshot0002.png>absent.png",
                        "link:screenshot0003.png>screenshot0000.png"})
        << "screenshot0004.png";
  }
  void saveTakesFirstFreeName() {
    QFETCH(QStringList, present);
    QFETCH(QString, expected);
    enterFreshFolder();
    const QByteArray keep = "not a picture";
    for (const QString& entry : present) {
      const QString kind = entry.section(':', 0, 0);
      const QString name = entry.section(':', 1).section('>', 0, 0);
      if (kind == "file") writeFile(name, keep);
      if (kind == "folder") QVERIFY(QDir().mkdir(name));
      if (kind == "link") {
        QVERIFY(QFile::link(entry.section('>', 1), name));
      }
    }
    const QStringList before = entries();
    m_widget->image().put(3, 2, {255, 0, 0, 255});
    m_widget->update();

    QCOMPARE(clickSave(), QByteArray("saved " + expected.toUtf8() + "\n"));

    QStringList after = before;
    after << expected;
    after.sort();
    QCOMPARE(entries(), after);
    for (const QString& name : before) {
      if (QFileInfo(name).isFile()) QCOMPARE(readFile(name), keep);
    }
    QVERIFY(!QFileInfo::exists("absent.png"));
    QVERIFY(!QFileInfo(expected).isSymLink());

    QImage saved;
    QVERIFY(saved.load(expected, "PNG"));
    QCOMPARE(saved.convertToFormat(QImage::Format_RGB32),
             m_widget->grabFramebuffer().convertToFormat(QImage::Format_RGB32));
    QCOMPARE(saved.pixel(12, 600 - 1 - 8), qRgb(255, 0, 0));
  }

  void saveGivesUpWhenEveryNameIsTaken() {
    enterFreshFolder();
    for (int num = 0; num < 10000; ++num) {
      writeFile(QString::asprintf("screenshot%04d.png", num), "");
    }
    QCOMPARE(clickSave(),
             QByteArray("no available filename for screenshot, giving up\n"));
    QCOMPARE(entries().size(), 10000);
  }

  void saveReportsAFolderThatIsGone() {
    enterFreshFolder();
    QVERIFY(m_folder->remove());
    QCOMPARE(clickSave(), QByteArray("unable to save screenshot0000.png: No "
                                     "such file or directory\n"));
  }

  // A write that fails part-way, as on a full disk, is reported and leaves
  // no broken file behind.
  void saveReportsAFailedWrite() {
    enterFreshFolder();
    rlimit limit;
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit tiny = {100, limit.rlim_max};
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    const QByteArray printed = clickSave();
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, oldHandler);

    QCOMPARE(printed,
             QByteArray("unable to save screenshot0000.png: File too large\n"));
    QCOMPARE(entries(), QStringList());
  }
};

QTEST_MAIN(ImageWidgetTest)
#include "image_widget_test.moc"
