// The playground in the real window: keys pressed, handles dragged with
// the mouse, the framebuffer read back and the readout of the title. The
// primitives are the definitions' (definition_bodies.cpp), not the
// exercise's.
#include <QApplication>
#include <QtTest>
#include <memory>

#include "common/exercise/judge.h"
#include "common/image_widget.h"

namespace {

bool same(const rgba8& a, const rgba8& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b;
}

const rgba8 WHITE = check::markColor(check::Mark::empty);
const rgba8 EXTRA = check::markColor(check::Mark::extra);
const rgba8 MISSING = check::markColor(check::Mark::missing);

}  // namespace

class PlaygroundWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<ImageWidget> m_widget;

  QString title() const { return m_widget->windowTitle(); }
  // Mouse events go to the window: it keeps the buttons held between them.
  QWindow* window() const { return m_widget->windowHandle(); }
  void key(Qt::Key k) { QTest::keyClick(m_widget.get(), k); }

  // The window position of the middle of image pixel (x, y) at the 4x
  // view, row 0 at the bottom.
  QPoint at(int x, int y) const {
    return {4 * x + 2, m_widget->height() - 1 - (4 * y + 2)};
  }
  // The colour on screen in the middle of image pixel (x, y).
  rgba8 shown(int x, int y) const {
    const QImage shot =
        m_widget->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    const QRgb p = shot.pixel(at(x, y));
    return {std::uint8_t(qRed(p)), std::uint8_t(qGreen(p)),
            std::uint8_t(qBlue(p)), 255};
  }
  void hover(int x, int y) {
    QTest::mouseMove(window(), at(x, y));
    QTRY_VERIFY(title().contains(QString("x %1, y %2").arg(x).arg(y)));
  }

 private slots:
  void init() {
    m_widget = std::make_unique<ImageWidget>();
    m_widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_widget.get()));
    QTRY_COMPARE(m_widget->image().width(), 200u);
  }
  void cleanup() { m_widget.reset(); }

  // The line's end (150, 100) dragged five pixels right: the definition's
  // new end point shows where nothing did, and the readout gives the
  // definition's reason for the pixel under the mouse.
  void draggingAnEndPointRedrawsTheLine() {
    key(Qt::Key_P);
    QVERIFY(m_widget->inPlayground());
    QVERIFY2(title().startsWith(QString::fromUtf8(
                 "dotloom \u2014 playground: line(50, 50, 150, 100) \u2014 ")),
             qPrintable(title()));
    // Before: (155, 100) is no pixel of the line.
    QVERIFY(same(shown(155, 100), WHITE));

    QTest::mousePress(window(), Qt::LeftButton, {}, at(150, 100));
    for (int x = 151; x <= 155; ++x) QTest::mouseMove(window(), at(x, 100));
    QTest::mouseRelease(window(), Qt::LeftButton, {}, at(155, 100));
    QVERIFY2(title().contains("playground: line(50, 50, 155, 100) \u2014 0 "
                              "missing, 0 extra"),
             qPrintable(title()));
    QCOMPARE(m_widget->playground().handles().back().x, 155);
    // Drawn now, as the difference view shows a right pixel: faded.
    const rgba8 after = shown(155, 100);
    QVERIFY(!same(after, WHITE) && !same(after, EXTRA) &&
            !same(after, MISSING));

    hover(155, 100);
    QVERIFY2(title().contains("x 155, y 100 \u2014 written once \u2014 the "
                              "definition: written: pixel (155, 100)"),
             qPrintable(title()));
    hover(100, 20);
    QVERIFY2(title().contains("not written \u2014 the definition: not "
                              "written: pixel (100, 20)"),
             qPrintable(title()));

    // Held, as after a write outside the image, nothing runs: the
    // definition's pixels are all missing.
    m_widget->holdPlayground(true);
    QVERIFY2(title().contains("line(50, 50, 155, 100) \u2014 not drawn"),
             qPrintable(title()));
    QVERIFY(same(shown(155, 100), MISSING));
    hover(155, 99);
    QVERIFY2(title().contains("the definition: not written: pixel (155, 99)"),
             qPrintable(title()));
  }

  // A handle follows the mouse in whole pixels and stops at the image's
  // edge.
  void handlesMoveOnlyWithinTheImage() {
    key(Qt::Key_P);
    QTest::mousePress(window(), Qt::LeftButton, {}, at(50, 50));
    QTest::mouseMove(window(), at(20, 50));
    QTest::mouseMove(window(), {-40, at(0, 50).y()});
    QTest::mouseRelease(window(), Qt::LeftButton, {}, {-40, 0});
    QCOMPARE(m_widget->playground().handles().front().x, 20);
    QCOMPARE(m_widget->playground().handles().front().y, 50);
  }

  // 2 and 3 choose the triangle and the circle; P leaves and comes back
  // to the same points; a scene leaves the playground.
  void keysChooseTheShapeAndKeepThePoints() {
    key(Qt::Key_P);
    key(Qt::Key_2);
    QVERIFY2(title().contains("playground: triangle("), qPrintable(title()));
    QVERIFY(title().contains(" written twice"));
    key(Qt::Key_3);
    QVERIFY2(title().contains("playground: circle(100, 75, 37)"),
             qPrintable(title()));
    key(Qt::Key_P);
    QVERIFY(!m_widget->inPlayground());
    QCOMPARE(title(), QString("dotloom"));
    key(Qt::Key_P);
    QVERIFY(title().contains("playground: circle(100, 75, 37)"));
    key(Qt::Key_Escape);
    QVERIFY(!m_widget->inPlayground());
  }

  // As `dotloom --case` opens it: the checker's case on screen, the
  // readout naming why each pixel belongs or not.
  void aCaseOpensWithTheDefinitionsReasons() {
    const check::Call triangle{check::Shape::triangle,
                               {10, 10, 24, 24, 10, 24}};
    QVERIFY(m_widget->openPlayground(triangle));
    QVERIFY2(title().contains("playground: triangle(10, 10, 24, 24, 10, 24)"),
             qPrintable(title()));
    QCOMPARE(m_widget->playground().handles().size(), std::size_t(3));
    const struct {
      int x, y;
      const char* says;
    } pixels[] = {
        {12, 20, "written: pixel (12, 20) lies inside the triangle"},
        {10, 15,
         "written: pixel (10, 15) lies on a left edge, which the triangle "
         "owns"},
        {17, 24,
         "written: pixel (17, 24) lies on a top edge, which the triangle "
         "owns"},
        {15, 12, "not written: pixel (15, 12) lies outside the triangle"},
        {15, 15, "not written: pixel (15, 15) lies on a right edge"},
    };
    for (const auto& p : pixels) {
      hover(p.x, p.y);
      QVERIFY2(title().contains(QString("the definition: ") + p.says),
               qPrintable(title()));
    }
    // A call beyond the picture does not open.
    QVERIFY(!m_widget->openPlayground({check::Shape::line, {0, 0, 300, 10}}));
    QVERIFY(title().contains("triangle(10, 10, 24, 24, 10, 24)"));
  }

  // A call opens when its points and every pixel its definition writes lie
  // in the 200x150 picture: up to the last column and row, not one beyond.
  void aCallOpensOnlyWithinThePicture() {
    QCOMPARE(m_widget->image().height(), 150u);
    using check::Shape;
    const struct {
      check::Call call;
      bool opens;
    } calls[] = {
        {{Shape::line, {0, 0, 199, 149}}, true},
        {{Shape::line, {0, 0, 200, 149}}, false},
        {{Shape::line, {0, 0, 199, 150}}, false},
        {{Shape::line, {-1, 0, 199, 149}}, false},
        {{Shape::rectangle, {199, 149, 0, 0}}, true},
        {{Shape::rectangle, {200, 149, 0, 0}}, false},
        {{Shape::triangle, {0, 0, 199, 0, 0, 149}}, true},
        {{Shape::triangle, {0, 0, 199, 0, 0, 150}}, false},
        // A circle's pixels reach its radius beyond the centre each way.
        {{Shape::circle, {74, 74, 74}}, true},
        {{Shape::circle, {73, 74, 74}}, false},
        {{Shape::circle, {74, 73, 74}}, false},
        {{Shape::circle, {125, 75, 74}}, true},
        {{Shape::circle, {126, 75, 74}}, false},
        {{Shape::circle, {100, 76, 74}}, false},
        {{Shape::circle, {100, 75, 0}}, true},
        {{Shape::circle, {100, 75, -1}}, false},
        {{Shape::circle, {100, 75, 1000000000}}, false},
    };
    for (const auto& c : calls)
      QVERIFY2(m_widget->openPlayground(c.call) == c.opens,
               check::describe(c.call).c_str());
  }

  // A note, as a failed build shows one, lies over the picture and is in
  // no screenshot.
  void aNoteCoversThePictureNotTheScreenshot() {
    const QImage plain = m_widget->grabFramebuffer();
    m_widget->setNote("build failed: common/rasterizer2d.cpp, line 3: oops");
    const QImage covered = m_widget->grab().toImage();
    QVERIFY(covered.pixel(4, 4) != plain.pixel(4, 4));
    QCOMPARE(m_widget->grabFramebuffer(), plain);
    m_widget->setNote({});
    QCOMPARE(m_widget->grab().toImage().pixel(4, 4), plain.pixel(4, 4));
  }
};

QTEST_MAIN(PlaygroundWindowTest)
#include "playground_window_test.moc"
