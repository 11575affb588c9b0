// The scene buttons of the real window: one per row of the scene table, in
// table order before "Save", each showing its scene in the window.
#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <QtTest>

#include "common/image_widget.h"
#include "common/util.h"
#include "dotloom/dotloom.h"
#include "dotloom/scenes.h"

namespace {

QPushButton* buttonLabelled(const QString& label) {
  for (auto* button : widget->findChildren<QPushButton*>()) {
    if (button->text() == label) return button;
  }
  return nullptr;
}

// The image as the window shows it at zoom 4, row 0 at the bottom.
QImage zoomed(const Image& image) {
  QImage out(int(image.width()) * 4, int(image.height()) * 4,
             QImage::Format_RGB32);
  for (int y = 0; y < out.height(); ++y) {
    for (int x = 0; x < out.width(); ++x) {
      const rgba8 c =
          image.data()[unsigned(x / 4) +
                       (image.height() - 1 - unsigned(y / 4)) * image.width()];
      out.setPixel(x, y, qRgb(c.r, c.g, c.b));
    }
  }
  return out;
}

// What the display shows of the window above its buttons.
QImage onScreen(int height) {
  return widget->windowHandle()
      ->screen()
      ->grabWindow(widget->winId(), 0, 0, widget->width(), height)
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

// Counts the repaints the window asks for.
class UpdateCounter : public QObject {
 public:
  int count = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::UpdateRequest) ++count;
    return false;
  }
};

}  // namespace

class SceneButtonsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    openWindow();
    // What the display shows is read back from the screen: keep clear of
    // the windows that other tests open in the top left corner.
    const QRect screen = widget->windowHandle()->screen()->geometry();
    widget->move(screen.right() + 1 - widget->width(),
                 screen.bottom() + 1 - widget->height());
    QVERIFY(QTest::qWaitForWindowExposed(widget));
    QTRY_COMPARE(image().width(), 200u);
  }
  void cleanupTestCase() {
    releaseClockTime();
    delete widget;
  }

  // In reading order, row by row along the bottom edge: the table, then
  // "Save"; the window keeps its size.
  void buttonsFollowTheTableThenSave() {
    QStringList expected;
    for (const Scene& scene : SCENES) expected << scene.label;
    expected << "Save";
    QList<QPushButton*> buttons;
    for (const QString& label : expected) {
      QPushButton* button = buttonLabelled(label);
      QVERIFY2(button, qPrintable(label));
      buttons << button;
    }
    QTRY_VERIFY(buttons.last()->geometry().bottom() > 580);
    for (int i = 1; i < buttons.size(); ++i) {
      const QRect before = buttons[i - 1]->geometry(),
                  now = buttons[i]->geometry();
      QVERIFY2(now.top() > before.bottom() ||
                   (now.top() == before.top() && now.left() > before.right()),
               qPrintable(expected[i]));
    }
    QCOMPARE(widget->size(), QSize(800, 600));
    QVERIFY(buttons.last()->geometry().right() > 780);
  }

  void buttonShowsItsScene_data() {
    QTest::addColumn<QString>("label");
    for (const Scene& scene : SCENES) QTest::newRow(scene.label) << scene.label;
  }
  // The click draws the scene into the window's image and the display
  // shows it; the same seed draws the same picture into a plain image.
  void buttonShowsItsScene() {
    QFETCH(QString, label);
    const Scene* scene = findScene(label.toStdString());
    QVERIFY(scene);
    int top = widget->height();
    for (auto* button : widget->findChildren<QPushButton*>())
      top = std::min(top, button->y());

    fixClockTime(10, 10, 30);
    seedRandom(11);
    Image expected(200, 150);
    scene->draw(expected);
    const QImage shown = zoomed(expected).copy(0, 0, 800, top);

    // From a picture the scene must wipe out.
    image().clear();
    image().put(0, 0, {1, 2, 3, 4});
    widget->update();
    seedRandom(11);
    QTest::mouseClick(buttonLabelled(label), Qt::LeftButton);
    QCOMPARE(zoomed(image()), zoomed(expected));
    QTRY_COMPARE(onScreen(top), shown);
  }

  // The scenes without arguments draw into the window's image and ask for
  // a repaint, as the buttons do.
  void sceneFunctionsShowTheirScene() {
    fixClockTime(10, 10, 30);
    using Pair = std::pair<void (*)(), void (*)(Image&)>;
    for (const auto& [show, draw] :
         {Pair(fewLines, fewLines), Pair(manyLines, manyLines),
          Pair(oneTriangle, oneTriangle), Pair(manyTriangles, manyTriangles),
          Pair(someCircles, someCircles), Pair(rainbow, rainbow),
          Pair(drawClock, drawClock), Pair(special, special)}) {
      seedRandom(5);
      Image expected(200, 150);
      draw(expected);
      QTest::qWait(20);  // the repaints asked for before are done
      UpdateCounter updates;
      widget->installEventFilter(&updates);
      seedRandom(5);
      show();
      QCOMPARE(zoomed(image()), zoomed(expected));
      QTRY_VERIFY(updates.count > 0);
      widget->removeEventFilter(&updates);
    }
  }
};

QTEST_MAIN(SceneButtonsTest)
#include "scene_buttons_test.moc"
