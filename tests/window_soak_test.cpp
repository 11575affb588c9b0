// The real window through long random sequences of what a user does:
// clicks, the keys of the views, the wheel, drags, mouse moves and leaves,
// and resizes, shrinking with the pointer on the picture among them. Each
// sequence comes from a fixed seed, so a failure repeats. The window must
// come through every one: no check may fail, and the image must still be
// a quarter of the window and named correctly under the mouse.

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>

#include "common/image_widget.h"
#include "dotloom/dotloom.h"
#include "platform/replace_process.h"
#include "tests/platform/test_system.h"

namespace {

// The last events, written out when a check aborts the test, so that a
// failure says what led to it.
constexpr int KEPT = 12;
char lastEvents[KEPT][96];
int eventCount = 0;

void keep(const QString& event) {
  std::snprintf(lastEvents[eventCount % KEPT], sizeof lastEvents[0], "%d: %s\n",
                eventCount, qPrintable(event));
  ++eventCount;
}

void tellLastEvents() {
  writeToStandardError("last events before the abort:\n");
  for (int i = std::max(0, eventCount - KEPT); i < eventCount; ++i)
    writeToStandardError(lastEvents[i % KEPT]);
}

struct Key {
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  const char* name;
};
const Key KEYS[] = {
    {Qt::Key_Tab, Qt::NoModifier, "Tab"},
    {Qt::Key_0, Qt::NoModifier, "0"},
    {Qt::Key_G, Qt::NoModifier, "G"},
    {Qt::Key_O, Qt::NoModifier, "O"},
    {Qt::Key_R, Qt::NoModifier, "R"},
    {Qt::Key_Left, Qt::NoModifier, "Left"},
    {Qt::Key_Right, Qt::NoModifier, "Right"},
    {Qt::Key_Left, Qt::ShiftModifier, "Shift+Left"},
    {Qt::Key_Right, Qt::ShiftModifier, "Shift+Right"},
    {Qt::Key_Home, Qt::NoModifier, "Home"},
    {Qt::Key_End, Qt::NoModifier, "End"},
    {Qt::Key_Space, Qt::NoModifier, "Space"},
    {Qt::Key_Escape, Qt::NoModifier, "Escape"},
    {Qt::Key_X, Qt::NoModifier, "X"},
};

}  // namespace

class WindowSoakTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<ImageWidget> m_widget;
  std::unique_ptr<QTemporaryDir> m_folder;
  QString m_startFolder = QDir::currentPath();
  std::mt19937 m_random;

  int uniform(int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(m_random);
  }
  QWindow* window() const { return m_widget->windowHandle(); }

  // A position in the window; never (0, 0), which QTest takes for the
  // middle of the window.
  QPoint anywhere() {
    const QPoint p(uniform(0, std::max(0, m_widget->width() - 1)),
                   uniform(0, std::max(0, m_widget->height() - 1)));
    return p.isNull() ? QPoint(1, 1) : p;
  }
  // A position over the picture at the 4x view, where the image lies
  // before any pan: its upper part, so that a shrunk image no longer
  // reaches there.
  QPoint onThePicture() {
    const int width = int(m_widget->image().width()) * 4;
    const int height = int(m_widget->image().height()) * 4;
    if (width < 2 || height < 2) return anywhere();
    return {uniform(width / 2, width - 1),
            m_widget->height() - height + uniform(0, height / 2)};
  }

  void move(QPoint p) {
    keep(QString("move %1 %2").arg(p.x()).arg(p.y()));
    QTest::mouseMove(window(), p);
  }
  void click(QPoint p) {
    keep(QString("click %1 %2").arg(p.x()).arg(p.y()));
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, p);
  }
  void clickButton() {
    const auto buttons = m_widget->findChildren<QPushButton*>();
    QPushButton* b = buttons.at(uniform(0, int(buttons.size()) - 1));
    // "Save" writes into the test's own folder; a hidden button takes no
    // clicks.
    if (!b->isVisible()) return;
    keep("button " + b->text());
    QTest::mouseClick(b, Qt::LeftButton);
  }
  void key() {
    const Key& k = KEYS[uniform(0, int(std::size(KEYS)) - 1)];
    keep(QString("key ") + k.name);
    QTest::keyClick(m_widget.get(), k.key, k.modifiers);
  }
  void wheel() {
    const QPoint p = anywhere();
    const int delta = (uniform(0, 1) ? 1 : -1) * (uniform(0, 3) ? 120 : 40);
    move(p);
    keep(QString("wheel %1").arg(delta));
    QWheelEvent turn(p, m_widget->mapToGlobal(p), QPoint(), QPoint(0, delta),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_widget.get(), &turn);
  }
  void drag() {
    const QPoint from = anywhere(), to = anywhere();
    keep(QString("drag %1 %2 to %3 %4")
             .arg(from.x())
             .arg(from.y())
             .arg(to.x())
             .arg(to.y()));
    QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(window(), (from + to) / 2);
    // Sometimes the release happens where the window does not see it.
    if (uniform(0, 3)) {
      QTest::mouseMove(window(), to);
      QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, to);
    }
  }
  void resize(bool shrinkUnderThePointer) {
    QSize size(uniform(1, 1000), uniform(1, 800));
    if (shrinkUnderThePointer) {
      move(onThePicture());
      size =
          QSize(uniform(1, m_widget->width()), uniform(1, m_widget->height()));
    }
    keep(QString("resize %1 x %2").arg(size.width()).arg(size.height()));
    m_widget->resize(size);
  }
  void leave() {
    keep("leave");
    QEvent leaving(QEvent::Leave);
    QApplication::sendEvent(m_widget.get(), &leaving);
  }

  void randomEvent() {
    const int pick = uniform(0, 99);
    if (pick < 25)
      move(anywhere());
    else if (pick < 31)
      click(anywhere());
    else if (pick < 37)
      clickButton();
    else if (pick < 57)
      key();
    else if (pick < 67)
      wheel();
    else if (pick < 75)
      drag();
    else if (pick < 81)
      resize(false);
    else if (pick < 91)
      resize(true);
    else if (pick < 95)
      leave();
    else
      QTest::qWait(uniform(0, 20));  // replay ticks, the display's replies
    QCoreApplication::processEvents();
  }

  // The title names a pixel inside the image shown, or none.
  QString checkTitle() const {
    static const QRegularExpression readout(
        QString::fromUtf8("^dotloom \u2014 x (\\d+), y (\\d+) \u2014 "));
    const auto match = readout.match(m_widget->windowTitle());
    if (!match.hasMatch()) return QString();
    const unsigned x = match.captured(1).toUInt(),
                   y = match.captured(2).toUInt();
    const Image& image = m_widget->image();
    if (x < image.width() && y < image.height()) return QString();
    return QString("title %1 names a pixel outside the %2 x %3 image")
        .arg(m_widget->windowTitle())
        .arg(image.width())
        .arg(image.height());
  }

 private slots:
  void initTestCase() {
    // Far from the window: real enter and leave events stay out of it.
    QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight());
    platform::whenAborting(tellLastEvents);
  }
  void init() {
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    QVERIFY(QDir::setCurrent(m_folder->path()));
    m_widget = std::make_unique<ImageWidget>();
    widget = m_widget.get();
    m_widget->show();
    addSceneButtons();
    QVERIFY(QTest::qWaitForWindowExposed(m_widget.get()));
    QTRY_COMPARE(m_widget->image().width(), 200u);
  }
  void cleanup() {
    widget = nullptr;
    m_widget.reset();
    QDir::setCurrent(m_startFolder);
    m_folder.reset();
  }

  void survivesRandomEvents_data() {
    QTest::addColumn<unsigned>("seed");
    for (unsigned seed : {1u, 2u, 3u})
      QTest::newRow(qPrintable(QString("seed %1").arg(seed))) << seed;
  }
  void survivesRandomEvents() {
    QFETCH(unsigned, seed);
    m_random.seed(seed);
    for (int i = 0; i < 1000; ++i) {
      randomEvent();
      const QString wrong = checkTitle();
      QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
    // Settled, the image is a quarter of the window.
    QTest::qWait(50);
    QCOMPARE(m_widget->image().width(), unsigned(m_widget->width()) / 4);
    QCOMPARE(m_widget->image().height(), unsigned(m_widget->height()) / 4);
  }

  // The shortest way to the fault the soak first found: the pointer on the
  // upper right of the picture, then a smaller window.
  void shrinkingWithThePointerOnThePicture() {
    QTest::mouseMove(window(), QPoint(600, 50));
    QVERIFY(m_widget->windowTitle().contains("x 150, y 137"));
    m_widget->resize(400, 300);
    QTRY_COMPARE(m_widget->image().width(), 100u);
    QVERIFY2(checkTitle().isEmpty(), qPrintable(checkTitle()));
  }
};

QTEST_MAIN(WindowSoakTest)
#include "window_soak_test.moc"
