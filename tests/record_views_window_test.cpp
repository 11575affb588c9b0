// The overdraw map and the step replay in the real window: scenes run from
// their buttons, keys pressed, the framebuffer grabbed and checked.
#include <QApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>
#include <memory>

#include "common/exercise/expected_picture.h"
#include "common/exercise/rules.h"
#include "common/image_widget.h"
#include "common/rasterizer2d.h"
#include "common/record/record_views.h"
#include "common/record/write_record.h"
#include "dotloom/dotloom.h"

namespace {

const QString DASH = QString::fromUtf8(" \u2014 ");

bool same(const rgba8& a, const rgba8& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// A line primitive with a fault of its own, whatever the primitives
// built in: line(2, 2, 8, 2) stops at x 5 and writes (9, 5) besides.
void faultyLine() {
  Image& picture = image();
  Rasterizer2D rast(picture);
  rast.clear();
  WriteRecord* record = Rasterizer2D::activeRecord();
  const rgba8 ink{0, 0, 0, 255};
  record->call(picture, "line", {2, 2, 8, 2}, ink);
  for (unsigned x = 2; x <= 5; ++x) {
    picture.put(x, 2, ink);
    record->write(picture, x, x, 2, ink);
  }
  picture.put(9, 5, ink);
  record->write(picture, 9, 9, 5, ink);
  widget->update();
}

int fewLinesRuns = 0;
void countedFewLines() {
  ++fewLinesRuns;
  fewLines();
}

}  // namespace

class RecordViewsWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<ImageWidget> m_widget;

  QPushButton* button(const QString& text) const {
    for (auto* b : m_widget->findChildren<QPushButton*>())
      if (b->text() == text) return b;
    return nullptr;
  }
  void runScene(const char* name, void (*scene)()) {
    m_widget->addButton(name, scene);
    QPushButton* b = button(name);
    QVERIFY(b);
    QTRY_VERIFY(b->isVisible());
    QTest::mouseClick(b, Qt::LeftButton);
  }
  void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(m_widget.get(), k, modifiers);
  }
  QString title() const { return m_widget->windowTitle(); }

  // The window's framebuffer, one colour per image pixel (the lower left
  // window pixel of its 4 x 4 block), row 0 at the bottom.
  Image framebuffer() const {
    const QImage shot =
        m_widget->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    Image image(unsigned(shot.width()) / 4, unsigned(shot.height()) / 4);
    for (unsigned y = 0; y < image.height(); ++y)
      for (unsigned x = 0; x < image.width(); ++x) {
        const QRgb p = shot.pixel(int(4 * x), shot.height() - 1 - int(4 * y));
        image.put(x, y,
                  {std::uint8_t(qRed(p)), std::uint8_t(qGreen(p)),
                   std::uint8_t(qBlue(p)), 255});
      }
    return image;
  }
  static bool sameImage(const Image& a, const Image& b) {
    if (a.width() != b.width() || a.height() != b.height()) return false;
    for (unsigned i = 0; i < a.width() * a.height(); ++i)
      if (!same(a.data()[i], b.data()[i])) return false;
    return true;
  }
  // Every pixel's colour is opaque on screen: compare without alpha.
  static Image opaque(const Image& image) {
    Image copy = image;
    for (unsigned y = 0; y < copy.height(); ++y)
      for (unsigned x = 0; x < copy.width(); ++x) {
        rgba8 c = copy.data()[x + y * copy.width()];
        c.a = 255;
        copy.put(x, y, c);
      }
    return copy;
  }
  // A primitive that writes pixel by pixel can fill the record before
  // Many Triangles ends; the title then says so after the count.
  int overdrawnPixels() const {
    const QRegularExpression pattern(
        "^dotloom" + DASH + "overdraw: (\\d+) pixels? written more than once(" +
        DASH + "record incomplete, later writes not kept)?$");
    const auto match = pattern.match(title());
    return match.hasMatch() ? match.captured(1).toInt() : -1;
  }

 private slots:
  void init() {
    m_widget = std::make_unique<ImageWidget>();
    widget = m_widget.get();
    m_widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_widget.get()));
    QTRY_COMPARE(m_widget->image().width(), 200u);
  }
  void cleanup() {
    widget = nullptr;
    m_widget.reset();
  }

  void overdrawOfOneAndOfManyTriangles() {
    runScene("One Triangle", oneTriangle);
    const Image picture = m_widget->image();
    key(Qt::Key_O);
    QCOMPARE(overdrawnPixels(), 0);
    // Blue where the box was filled once, white elsewhere.
    const Image shown = framebuffer();
    int once = 0;
    for (unsigned i = 0; i < 200 * 150; ++i) {
      const bool written = !same(picture.data()[i], {255, 255, 255, 255});
      once += same(shown.data()[i], OVERDRAW_COLORS[1]);
      QVERIFY(written || same(shown.data()[i], OVERDRAW_COLORS[0]));
    }
    QVERIFY(once > 0);
    key(Qt::Key_O);
    QCOMPARE(title(), QString("dotloom"));
    QVERIFY(sameImage(framebuffer(), picture));

    runScene("Many Triangles", manyTriangles);
    const Image many = m_widget->image();
    key(Qt::Key_O);
    QVERIFY2(overdrawnPixels() > 10000, qPrintable(title()));
    const Image map = framebuffer();
    int red = 0;
    for (unsigned i = 0; i < 200 * 150; ++i)
      red += same(map.data()[i], OVERDRAW_COLORS[3]);
    QVERIFY(red > 10000);
    QVERIFY(sameImage(m_widget->image(), many));
    key(Qt::Key_Escape);
    QCOMPARE(title(), QString("dotloom"));
    QVERIFY(sameImage(framebuffer(), opaque(many)));
  }

  // The first spoke of Few Lines is line(106, 76, 166, 86) at 200 x 150.
  void replayStepsThroughFewLines() {
    runScene("Few Lines", fewLines);
    const Image picture = m_widget->image();
    const WriteRecord* record = m_widget->recordViewer().record();
    QVERIFY(record);
    const QString total = QString::number(record->steps());
    const QString first = "line(106, 76, 166, 86)";
    const auto stepTitle = [&](int step, const QString& call) {
      return "dotloom" + DASH + "step " + QString::number(step) + " of " +
             total + DASH + call;
    };

    key(Qt::Key_R);
    QVERIFY(title().startsWith("dotloom" + DASH + "step " + total + " of " +
                               total + DASH + "line("));
    QVERIFY(sameImage(framebuffer(), picture));
    key(Qt::Key_Home);
    QCOMPARE(title(), stepTitle(0, "clear()"));
    QVERIFY(sameImage(framebuffer(), Image(200, 150)));

    key(Qt::Key_Right);
    key(Qt::Key_Right);
    QCOMPARE(title(), stepTitle(2, first));
    Image two(200, 150);
    two.put(106, 76, picture.data()[106 + 76 * 200]);
    two.put(107, 76, picture.data()[107 + 76 * 200]);
    QVERIFY(!same(two.data()[106 + 76 * 200], {255, 255, 255, 255}));
    QVERIFY(sameImage(framebuffer(), two));

    key(Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(title(), stepTitle(61, first));  // 166 - 106 + 1 pixels
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(title(), stepTitle(61, first));
    key(Qt::Key_Left);
    QCOMPARE(title(), stepTitle(60, first));
    key(Qt::Key_End);
    QVERIFY(sameImage(framebuffer(), picture));

    QCOMPARE(m_widget->recordViewer().readout(106, 76, {}),
             "x 106, y 76" + DASH.toStdString() + "rgba 0 0 0 0" +
                 DASH.toStdString() + "line(106, 76, 166, 86), written once");
    QVERIFY(sameImage(m_widget->image(), picture));
    key(Qt::Key_R);
    QCOMPARE(title(), QString("dotloom"));
    QVERIFY(sameImage(framebuffer(), picture));
  }

  // A click leaves the keyboard focus off the button (buttons take none),
  // so the keys of the views reach the window through the focus, and
  // Space steps the replay instead of pressing the button again.
  void keysReachTheViewsAfterAClick() {
    fewLinesRuns = 0;
    m_widget->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_widget.get()));
    runScene("Few Lines", countedFewLines);
    QWindow* window = m_widget->windowHandle();
    const WriteRecord* record = m_widget->recordViewer().record();
    for (Qt::Key k :
         {Qt::Key_R, Qt::Key_Home, Qt::Key_Right, Qt::Key_Right, Qt::Key_Left})
      QTest::keyClick(window, k);
    QCOMPARE(m_widget->recordViewer().step(), std::uint64_t(1));
    QTest::keyClick(window, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(m_widget->recordViewer().step(), std::uint64_t(61));
    QTest::keyClick(window, Qt::Key_Space);
    QVERIFY(m_widget->recordViewer().playing());
    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(!m_widget->recordViewer().playing());
    QCOMPARE(m_widget->recordViewer().record(), record);
    QCOMPARE(fewLinesRuns, 1);
  }

  void spacePlaysAndPauses() {
    runScene("Few Lines", fewLines);
    key(Qt::Key_R);
    key(Qt::Key_Space);  // at the end: plays from the start
    QTRY_VERIFY(m_widget->recordViewer().step() > 3);
    key(Qt::Key_Space);
    const std::uint64_t paused = m_widget->recordViewer().step();
    QTest::qWait(100);
    QCOMPARE(m_widget->recordViewer().step(), paused);
    QVERIFY(paused < m_widget->recordViewer().record()->steps());
    key(Qt::Key_Escape);
    QVERIFY(!m_widget->recordViewer().playing());
  }

  // With the mouse on the picture the title holds the view's state and
  // the readout of the pixel under it, in that order; over a button, and
  // once the mouse has left, only the state.
  void titleHoldsTheViewAndThePixel() {
    runScene("Few Lines", fewLines);
    const QString total =
        QString::number(m_widget->recordViewer().record()->steps());
    QWindow* window = m_widget->windowHandle();
    // Pixel (106, 76), the first of the first spoke; (1, 148) near the
    // top left corner.
    const QPoint spoke(106 * 4 + 2, 600 - 76 * 4 - 2), corner(6, 6);
    const QString first = "line(106, 76, 166, 86)";
    const QString inkAt = [&] {
      const rgba8 c = m_widget->image().data()[106 + 76 * 200];
      return QString("rgba %1 %2 %3 %4").arg(c.r).arg(c.g).arg(c.b).arg(c.a);
    }();
    QTest::mouseMove(window, spoke);
    QCOMPARE(title(), "dotloom" + DASH + "x 106, y 76" + DASH + inkAt + DASH +
                          first + ", written once");

    key(Qt::Key_O);
    const QString overdraw = title().section(DASH, 0, 1);
    QVERIFY2(overdraw.startsWith("dotloom" + DASH + "overdraw: "),
             qPrintable(title()));
    QCOMPARE(title(), overdraw + DASH + "x 106, y 76" + DASH + "written once");

    key(Qt::Key_R);
    key(Qt::Key_Home);
    const QString step0 =
        "dotloom" + DASH + "step 0 of " + total + DASH + "clear()";
    QCOMPARE(title(), step0 + DASH + "x 106, y 76" + DASH +
                          "rgba 255 255 255 255" + DASH + "not written yet");
    key(Qt::Key_Right);
    const QString step1 =
        "dotloom" + DASH + "step 1 of " + total + DASH + first;
    QCOMPARE(title(), step1 + DASH + "x 106, y 76" + DASH + inkAt + DASH +
                          first + ", written once");
    key(Qt::Key_Right);
    QTest::mouseMove(window, corner);
    const QString step2 =
        "dotloom" + DASH + "step 2 of " + total + DASH + first;
    QCOMPARE(title(), step2 + DASH + "x 1, y 148" + DASH +
                          "rgba 255 255 255 255" + DASH + "not written yet");

    // From the picture straight onto a button, then back, then away.
    QPushButton* save = button("Save");
    QVERIFY(save);
    QTest::mouseMove(window, spoke);
    QTest::mouseMove(window, save->geometry().center());
    QCOMPARE(title(), step2);
    QTest::mouseMove(window, spoke);
    QVERIFY(title().startsWith(step2 + DASH + "x 106, y 76"));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(m_widget.get(), &leave);
    QCOMPARE(title(), step2);
    key(Qt::Key_Escape);
    QCOMPARE(title(), QString("dotloom"));
  }

  // A button that appears under the mouse (Tab) hides the pixel: its
  // coordinates leave the title.
  void aButtonShownUnderTheMouseEndsTheReadout() {
    runScene("Few Lines", fewLines);
    QWindow* window = m_widget->windowHandle();
    QPushButton* save = button("Save");
    const QPoint onSave = save->geometry().center();
    key(Qt::Key_Tab);
    QTRY_VERIFY(!save->isVisible());
    QTest::mouseMove(window, onSave);
    QVERIFY2(title().startsWith("dotloom" + DASH + "x "), qPrintable(title()));
    key(Qt::Key_Tab);
    QTRY_VERIFY(save->isVisible());
    QTRY_COMPARE(title(), QString("dotloom"));
  }

  // Counts of the difference's colours on screen, as the title has them.
  QString differenceTitle() const {
    const Image shown = framebuffer();
    std::size_t missing = 0, extra = 0, twice = 0;
    for (unsigned i = 0; i < shown.width() * shown.height(); ++i) {
      missing += same(shown.data()[i], check::markColor(check::Mark::missing));
      extra += same(shown.data()[i], check::markColor(check::Mark::extra));
      twice += same(shown.data()[i], check::markColor(check::Mark::twice));
    }
    return QString("dotloom" + DASH +
                   "difference: %1 missing, %2 extra, %3 "
                   "written twice")
        .arg(missing)
        .arg(extra)
        .arg(twice);
  }

  // E shows every line of Many Lines complete, D where the picture
  // differs; both only as views, whatever the primitives.
  void expectedAndDifferenceOfManyLines() {
    runScene("Many Lines", manyLines);
    const Image picture = m_widget->image();
    const WriteRecord* record = m_widget->recordViewer().record();
    key(Qt::Key_E);
    QCOMPARE(title(), "dotloom" + DASH +
                          "expected: the calls as the definitions draw them");
    const Image expected = framebuffer();
    for (const WriteRecord::Call& call : record->calls()) {
      const int* a = call.args;
      for (const check::Slot& slot :
           check::expectLine(a[0], a[1], a[2], a[3])) {
        bool drawn = false;
        for (const check::Point& p : slot)
          drawn = drawn ||
                  !same(expected.data()[p.x + p.y * 200], {255, 255, 255, 255});
        QVERIFY2(drawn,
                 qPrintable(QString::fromStdString(WriteRecord::text(call))));
      }
    }
    key(Qt::Key_D);
    QCOMPARE(title(), differenceTitle());
    QVERIFY(sameImage(m_widget->image(), picture));
    key(Qt::Key_D);
    QCOMPARE(title(), QString("dotloom"));
    QVERIFY(sameImage(framebuffer(), opaque(picture)));
    key(Qt::Key_E);
    key(Qt::Key_Escape);
    QVERIFY(sameImage(framebuffer(), opaque(picture)));
  }

  void differenceOfAFaultyLine() {
    runScene("Faulty Line", faultyLine);
    key(Qt::Key_D);
    QCOMPARE(title(), "dotloom" + DASH +
                          "difference: 3 missing, 1 extra, 0 written twice");
    QCOMPARE(title(), differenceTitle());
    QWindow* window = m_widget->windowHandle();
    QTest::mouseMove(window, QPoint(7 * 4 + 2, 600 - 2 * 4 - 2));
    QCOMPARE(title(), "dotloom" + DASH +
                          "difference: 3 missing, 1 extra, 0 written twice" +
                          DASH + "x 7, y 2" + DASH +
                          "missing: pixel (7, 2) not written: the nearest "
                          "row to the ideal line (2.0) in column 7");
    key(Qt::Key_E);
    QCOMPARE(title(), "dotloom" + DASH +
                          "expected: the calls as the definitions draw them" +
                          DASH + "x 7, y 2" + DASH + "rgba 0 0 0 255" + DASH +
                          "line(2, 2, 8, 2), written once");
  }

  // The shipped first-octant line: Many Lines misses pixels and has extra
  // ones. Only when named on the command line (the starter label).
  void starterManyLinesDiffers() {
    if (!QCoreApplication::arguments().contains("starterManyLinesDiffers"))
      QSKIP("describes the starter primitives; run by name");
    runScene("Many Lines", manyLines);
    key(Qt::Key_D);
    const QRegularExpression counts(
        "difference: (\\d+) missing, (\\d+) extra, (\\d+) written twice$");
    const auto match = counts.match(title());
    QVERIFY2(match.hasMatch(), qPrintable(title()));
    QVERIFY(match.captured(1).toInt() > 1000);
    QVERIFY(match.captured(2).toInt() > 100);
  }

  void nextSceneOrResizeDropsTheRecord() {
    runScene("Few Lines", fewLines);
    key(Qt::Key_R);
    key(Qt::Key_Home);
    runScene("One Triangle", oneTriangle);
    QCOMPARE(title(), QString("dotloom"));
    QVERIFY(sameImage(framebuffer(), opaque(m_widget->image())));
    QCOMPARE(m_widget->recordViewer().record()->calls().size(), std::size_t(1));

    m_widget->resize(804, 600);
    QTRY_COMPARE(m_widget->image().width(), 201u);
    key(Qt::Key_O);
    QCOMPARE(title(), "dotloom" + DASH + "nothing recorded: run a scene first");
    QVERIFY(sameImage(framebuffer(), Image(201, 150)));
  }
};

QTEST_MAIN(RecordViewsWindowTest)
#include "record_views_window_test.moc"
