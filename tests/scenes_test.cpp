// The demo scenes drawn into the framebuffer of a real, shown window.
#include <QApplication>
#include <QBoxLayout>
#include <QPushButton>
#include <QSet>
#include <QtTest>
#include <cmath>
#include <functional>

#include "common/image_widget.h"
#include "common/rasterizer2d.h"
#include "dotloom/dotloom.h"

// Found by QCOMPARE through the argument type.
static bool operator==(const rgba8& a, const rgba8& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
static char* toString(const rgba8& c) {
  return qstrdup(qPrintable(
      QString("(%1, %2, %3, %4)").arg(c.r).arg(c.g).arg(c.b).arg(c.a)));
}

namespace {

const rgba8 white = {255, 255, 255, 255};
// No scene draws with an alpha other than 255, so this marks leftovers.
const rgba8 leftover = {1, 2, 3, 4};

using Scene = void (*)();
const std::pair<const char*, Scene> scenes[] = {
    {"Few Lines", fewLines},       {"Many Lines", manyLines},
    {"One Triangle", oneTriangle}, {"Many Triangles", manyTriangles},
    {"Some Circles", someCircles}, {"Rainbow", rainbow},
    {"Clock", drawClock},          {"Special", special},
};

rgba8 pixel(int x, int y) {
  return image().data()[unsigned(x) + unsigned(y) * image().width()];
}

// Starts from a picture that every scene must wipe out.
void freshImage(unsigned width, unsigned height) {
  image().resize(width, height);
  for (unsigned y = 0; y < height; ++y) {
    for (unsigned x = 0; x < width; ++x) image().put(x, y, leftover);
  }
}

int countPixels(const std::function<bool(const rgba8&)>& wanted) {
  int count = 0;
  const rgba8* pixels = image().data();
  for (unsigned i = 0; i < image().width() * image().height(); ++i) {
    count += wanted(pixels[i]);
  }
  return count;
}

using Pixels = QSet<QPair<int, int>>;

// The pixels that `draw` writes on an image of the current size.
Pixels drawnBy(const std::function<void(Rasterizer2D&)>& draw) {
  Image reference(image().width(), image().height());
  Rasterizer2D rast(reference);
  rast.color(0, 0, 0);
  draw(rast);
  Pixels drawn;
  for (int y = 0; y < int(reference.height()); ++y) {
    for (int x = 0; x < int(reference.width()); ++x) {
      if (reference.data()[x + y * reference.width()].r == 0)
        drawn << qMakePair(x, y);
    }
  }
  return drawn;
}

Pixels pixelsOf(const rgba8& color) {
  Pixels found;
  for (int y = 0; y < int(image().height()); ++y) {
    for (int x = 0; x < int(image().width()); ++x) {
      if (pixel(x, y) == color) found << qMakePair(x, y);
    }
  }
  return found;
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

class ScenesTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    openWindow();
    QVERIFY(QTest::qWaitForWindowExposed(widget));
    QTRY_COMPARE(image().width(), 200u);
  }
  void cleanupTestCase() { delete widget; }

  void buttonsInSceneOrderThenSave() {
    auto* row = widget->layout()->itemAt(1)->layout();
    QStringList labels;
    for (int i = 0; i < row->count(); ++i) {
      auto* button = qobject_cast<QPushButton*>(row->itemAt(i)->widget());
      labels << (button ? button->text() : "stretch");
    }
    QStringList expected;
    for (const auto& scene : scenes) expected << scene.first;
    expected << "stretch"
             << "Save";
    QCOMPARE(labels, expected);
  }

  void buttonRunsItsScene_data() {
    QTest::addColumn<int>("index");
    for (int i = 0; i < 8; ++i) QTest::newRow(scenes[i].first) << i;
  }
  void buttonRunsItsScene() {
    QFETCH(int, index);
    QPushButton* button = nullptr;
    for (auto* b : widget->findChildren<QPushButton*>()) {
      if (b->text() == scenes[index].first) button = b;
    }
    QVERIFY(button);
    freshImage(200, 150);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(countPixels([](const rgba8& c) { return c == leftover; }), 0);
    QVERIFY(countPixels([](const rgba8& c) { return !(c == white); }) > 0);

    // Once the click has been painted, the scene alone asks for a repaint.
    QTest::qWait(50);
    UpdateCounter updates;
    widget->installEventFilter(&updates);
    scenes[index].second();
    QTRY_VERIFY(updates.count > 0);
    widget->removeEventFilter(&updates);
  }

  // Every scene clears and draws within the image at any size; a stray
  // pixel would end the test at the image's bounds check.
  void stayInsideEverySize_data() {
    QTest::addColumn<int>("index");
    for (int i = 0; i < 8; ++i) QTest::newRow(scenes[i].first) << i;
  }
  void stayInsideEverySize() {
    QFETCH(int, index);
    const QSize sizes[] = {{1, 1}, {1, 9}, {9, 1},     {2, 2},
                           {2, 3}, {7, 5}, {199, 149}, {200, 150}};
    for (const QSize& size : sizes) {
      freshImage(size.width(), size.height());
      scenes[index].second();
      QCOMPARE(countPixels([](const rgba8& c) { return c == leftover; }), 0);
      // A triangle of a single row or column, or one random triangle on a
      // tiny image, may cover no pixel at all when filled correctly.
      const bool mayDrawNothing = scenes[index].second == oneTriangle ||
                                  (scenes[index].second == manyTriangles &&
                                   (size.width() == 1 || size.height() == 1));
      if (mayDrawNothing) continue;
      QVERIFY2(countPixels([](const rgba8& c) { return !(c == white); }) > 0,
               qPrintable(QString("nothing drawn at %1 x %2")
                              .arg(size.width())
                              .arg(size.height())));
    }
  }

  // A window under 4 pixels in a direction has an empty image.
  void emptyImageDrawsNothing() {
    for (const QSize size : {QSize(0, 0), QSize(0, 5), QSize(5, 0)}) {
      for (const auto& scene : scenes) {
        image().resize(size.width(), size.height());
        scene.second();
        QCOMPARE(image().width(), unsigned(size.width()));
        QCOMPARE(image().height(), unsigned(size.height()));
      }
    }
  }

  // Spokes 0, 4, 9 and 14 as line calls (x0, y0, x1, y1): each starts in
  // its own colour and that colour is found on its pixels only.
  void fewLinesSpokes_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<QList<int>>>("spokes");
    QTest::newRow("200 x 150") << QSize(200, 150)
                               << QList<QList<int>>({{106, 76, 166, 86},
                                                     {100, 81, 105, 141},
                                                     {93, 74, 33, 74},
                                                     {100, 68, 105, 8}});
    QTest::newRow("199 x 149") << QSize(199, 149)
                               << QList<QList<int>>({{105, 75, 164, 84},
                                                     {99, 80, 104, 139},
                                                     {92, 73, 33, 73},
                                                     {99, 67, 104, 8}});
  }
  void fewLinesSpokes() {
    QFETCH(QSize, size);
    QFETCH(QList<QList<int>>, spokes);
    freshImage(size.width(), size.height());
    fewLines();
    for (const QList<int>& s : spokes) {
      const Pixels line =
          drawnBy([&](Rasterizer2D& r) { r.line(s[0], s[1], s[2], s[3]); });
      for (const auto& p : line) QVERIFY(!(pixel(p.first, p.second) == white));
      const Pixels own = pixelsOf(pixel(s[0], s[1]));
      QVERIFY(own.contains(qMakePair(s[0], s[1])));
      QVERIFY2(line.contains(own),
               qPrintable(QString("spoke from (%1, %2)").arg(s[0]).arg(s[1])));
    }
    // Where the spokes run the image is drawn; elsewhere it stays white.
    QCOMPARE(pixel(0, 0), white);
    QCOMPARE(pixel(size.width() / 2, size.height() / 2), white);
  }

  // Each circle's octant starts straight above the centre, so the centre
  // column holds exactly one pixel per radius.
  void someCirclesRadii_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<int>>("radii");
    QTest::newRow("200 x 150")
        << QSize(200, 150)
        << QList<int>({0, 3, 7, 11, 15, 19, 23, 27, 31, 35, 39, 43, 47, 51, 55,
                       59, 63, 67, 71});
    QTest::newRow("199 x 149")
        << QSize(199, 149)
        << QList<int>({0, 3, 7, 11, 15, 19, 23, 27, 31, 35, 38, 42, 46, 50, 54,
                       58, 62, 66, 70});
  }
  void someCirclesRadii() {
    QFETCH(QSize, size);
    QFETCH(QList<int>, radii);
    freshImage(size.width(), size.height());
    someCircles();
    const int mx = size.width() / 2, my = size.height() / 2;
    QList<int> drawn;
    for (int y = 0; y < size.height(); ++y) {
      if (!(pixel(mx, y) == white)) drawn << y - my;
    }
    QCOMPARE(drawn, radii);

    const int r = radii.last();
    const Pixels octant =
        drawnBy([&](Rasterizer2D& rast) { rast.circle(mx, my, r); });
    QCOMPARE(pixelsOf(pixel(mx, my + r)), octant);
  }

  void oneTriangleIsAFilledBox() {
    for (const QSize size : {QSize(7, 5), QSize(200, 150)}) {
      for (int run = 0; run < 20; ++run) {
        freshImage(size.width(), size.height());
        oneTriangle();
        QRect box;
        for (int y = 0; y < size.height(); ++y) {
          for (int x = 0; x < size.width(); ++x) {
            if (!(pixel(x, y) == white)) box |= QRect(x, y, 1, 1);
          }
        }
        QVERIFY(!box.isEmpty());
        const rgba8 color = pixel(box.left(), box.top());
        QCOMPARE(pixelsOf(color).size(), box.width() * box.height());
        QCOMPARE(countPixels([&](const rgba8& c) { return c == color; }) +
                     countPixels([](const rgba8& c) { return c == white; }),
                 size.width() * size.height());
      }
    }
  }

  void manyLinesAndTrianglesCover() {
    freshImage(200, 150);
    manyLines();
    const int lines = countPixels([](const rgba8& c) { return !(c == white); });
    QVERIFY2(lines > 10000 && lines < 27000,
             qPrintable(QString::number(lines)));

    manyTriangles();
    const int boxes = countPixels([](const rgba8& c) { return !(c == white); });
    QVERIFY2(boxes > 200 * 150 * 95 / 100, qPrintable(QString::number(boxes)));
    QSet<quint32> colors;
    for (int y = 0; y < 150; ++y) {
      for (int x = 0; x < 200; ++x) {
        const rgba8 c = pixel(x, y);
        colors << (c.r << 16 | c.g << 8 | c.b);
      }
    }
    QVERIFY2(colors.size() > 10, qPrintable(QString::number(colors.size())));
  }

  // On 301 columns the hue is the column in degrees: red, yellow, green,
  // cyan, blue and magenta every 60 columns, each column one colour.
  void rainbowSpectrum() {
    freshImage(301, 7);
    rainbow();
    const std::pair<int, rgba8> stops[] = {
        {0, {255, 0, 0, 255}},   {60, {255, 255, 0, 255}},
        {120, {0, 255, 0, 255}}, {180, {0, 255, 255, 255}},
        {240, {0, 0, 255, 255}}, {300, {255, 0, 255, 255}},
    };
    for (const auto& [x, color] : stops) QCOMPARE(pixel(x, 0), color);
    QCOMPARE(pixel(30, 0).g, std::uint8_t(127));
    for (int x = 0; x < 301; ++x) {
      for (int y = 1; y < 7; ++y) QCOMPARE(pixel(x, y), pixel(x, 0));
    }
  }

  // At 3:00:30 the hour hand points right, the minute hand up and the
  // second hand down; hour marks reach further in than minute marks.
  void clockFace() {
    freshImage(200, 150);
    drawClockAt(15, 0, 30);
    const double radius = 0.45 * 150;
    const auto near = [](int x, int y, bool (*is)(const rgba8&)) {
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          if (is(pixel(x + dx, y + dy))) return true;
        }
      }
      return false;
    };
    const auto black = [](const rgba8& c) { return c.r + c.g + c.b == 0; };
    const auto blue = [](const rgba8& c) { return c.b > 2 * c.r + 50; };
    const auto red = [](const rgba8& c) { return c.r > 2 * c.g + 50; };
    const auto grey = [](const rgba8& c) {
      return c.r == c.g && c.g == c.b && c.r > 0 && c.r < 255;
    };
    QVERIFY(near(100 + int(0.3 * radius), 75, black));
    QVERIFY(!near(100 - int(0.3 * radius), 75, black));
    QVERIFY(near(101, 75 + int(0.6 * radius), blue));
    QVERIFY(near(100, 75 - int(0.8 * radius), red));
    QVERIFY(!near(100, 75 + int(0.8 * radius), red));
    for (int mark = 0; mark < 60; ++mark) {
      const double angle = mark * 6 * M_PI / 180;
      const auto at = [&](double r) {
        return std::make_pair(int(100 + r * radius * std::sin(angle)),
                              int(75 + r * radius * std::cos(angle)));
      };
      const auto [ox, oy] = at(0.97);
      QVERIFY2(near(ox, oy, grey), qPrintable(QString::number(mark)));
      const auto [ix, iy] = at(0.85);
      QCOMPARE(near(ix, iy, grey), mark % 5 == 0);
    }
  }

  void specialShowsTheSet() {
    freshImage(200, 150);
    special();
    QCOMPARE(countPixels([](const rgba8& c) { return c == white; }), 0);
    // Pixel 142 of row 75 is near c = 0, deep inside; the corners escape.
    QCOMPARE(pixel(142, 75), rgba8({0, 0, 0, 255}));
    for (const QPoint corner :
         {QPoint(0, 0), QPoint(199, 0), QPoint(0, 149), QPoint(199, 149)}) {
      const rgba8 c = pixel(corner.x(), corner.y());
      QVERIFY(c.r + c.g + c.b > 0);
    }
    QSet<quint32> colors;
    for (int x = 0; x < 200; ++x) {
      const rgba8 c = pixel(x, 75);
      colors << (c.r << 16 | c.g << 8 | c.b);
    }
    QVERIFY(colors.size() > 10);
  }
};

QTEST_MAIN(ScenesTest)
#include "scenes_test.moc"
