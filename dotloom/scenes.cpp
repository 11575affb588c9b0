#include "dotloom/scenes.h"

#include <QTime>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "common/rasterizer2d.h"
#include "common/util.h"

namespace {

const float PI = 3.1415927f;

// Clears the image; false when it has no pixel to draw on (a window under
// 4 pixels in a direction), where the scene must stop.
bool startScene(Rasterizer2D& rast, const Image& image) {
  rast.clear();
  return image.width() > 0 && image.height() > 0;
}

void randomColor(Rasterizer2D& rast) {
  const float r = float(drand());
  const float g = float(drand());
  const float b = float(drand());
  rast.color(r, g, b);
}

int randomX(const Image& image) {
  return int(unsigned(lrand()) % image.width());
}
int randomY(const Image& image) {
  return int(unsigned(lrand()) % image.height());
}

}  // namespace

void fewLines(Image& image) {
  Rasterizer2D rast(image);
  if (!startScene(rast, image)) return;
  const unsigned mx = image.width() / 2;
  const unsigned my = image.height() / 2;
  const unsigned m = std::min(mx, my);
  const int r2 = int(m * 0.9);
  const int r1 = int(m * 0.1);
  for (int n = 0; n < 19; ++n) {
    randomColor(rast);
    const float angle = float((n + 0.5) * 2 * double(PI) / 19);
    const double c = std::cos(double(angle));
    const double s = std::sin(double(angle));
    rast.line(int(mx + r1 * c), int(my + r1 * s), int(mx + r2 * c),
              int(my + r2 * s));
  }
}

void manyLines(Image& image) {
  Rasterizer2D rast(image);
  if (!startScene(rast, image)) return;
  for (int n = 0; n < 1000; ++n) {
    randomColor(rast);
    const int x0 = randomX(image);
    const int y0 = randomY(image);
    const int x1 = randomX(image);
    const int y1 = randomY(image);
    rast.line(x0, y0, x1, y1);
  }
}

namespace {

void randomTriangle(Rasterizer2D& rast, const Image& image) {
  randomColor(rast);
  const int x0 = randomX(image);
  const int y0 = randomY(image);
  const int x1 = randomX(image);
  const int y1 = randomY(image);
  const int x2 = randomX(image);
  const int y2 = randomY(image);
  rast.triangle(x0, y0, x1, y1, x2, y2);
}

}  // namespace

void oneTriangle(Image& image) {
  Rasterizer2D rast(image);
  if (!startScene(rast, image)) return;
  randomTriangle(rast, image);
}

void manyTriangles(Image& image) {
  Rasterizer2D rast(image);
  if (!startScene(rast, image)) return;
  for (int i = 0; i < 10000; ++i) randomTriangle(rast, image);
}

void someCircles(Image& image) {
  Rasterizer2D rast(image);
  if (!startScene(rast, image)) return;
  const unsigned mx = image.width() / 2;
  const unsigned my = image.height() / 2;
  for (unsigned n = 0; n < 19; ++n) {
    const int r = int(double(std::min(mx, my) * n) / 19);
    randomColor(rast);
    rast.circle(int(mx), int(my), r);
  }
}

namespace {

// Fully saturated, full brightness colour of `hue` in degrees, 0 = red.
void hueColor(Rasterizer2D& rast, float hue) {
  const float h = hue / 60;
  const int sector = std::min(int(h), 5);
  const float f = h - float(sector);
  switch (sector) {
    case 0:
      return rast.color(1, f, 0);
    case 1:
      return rast.color(1 - f, 1, 0);
    case 2:
      return rast.color(0, 1, f);
    case 3:
      return rast.color(0, 1 - f, 1);
    case 4:
      return rast.color(f, 0, 1);
    default:
      return rast.color(1, 0, 1 - f);
  }
}

}  // namespace

void rainbow(Image& image) {
  Rasterizer2D rast(image);
  if (!startScene(rast, image)) return;
  const int width = int(image.width());
  const int top = int(image.height()) - 1;
  // Red in the first column to magenta in the last.
  for (int x = 0; x < width; ++x) {
    hueColor(rast, width > 1 ? 300.0f * float(x) / float(width - 1) : 0.0f);
    rast.rectangle(x, 0, x, top);
  }
}

namespace {

// Draws the clock with square dots of rectangle alone, so that it looks the
// same whatever state the exercise primitives (line, circle) are in.
class ClockFace {
 public:
  ClockFace(Rasterizer2D& rast, const Image& image)
      : m_rast(rast),
        m_width(int(image.width())),
        m_height(int(image.height())),
        m_cx(image.width() / 2.0),
        m_cy(image.height() / 2.0),
        m_radius(0.45 * std::min(m_width, m_height)) {}

  double radius() const { return m_radius; }

  // A run of dots from radius `from` to `to` (fractions of the face radius)
  // at `turns` of a full turn clockwise from twelve o'clock.
  void ray(double turns, double from, double to, int half) {
    const double angle = turns * 2 * double(PI);
    const double dx = std::sin(angle);
    const double dy = std::cos(angle);
    for (double r = from * m_radius; r <= to * m_radius; r += 0.5) {
      dot(int(std::floor(m_cx + r * dx)), int(std::floor(m_cy + r * dy)), half);
    }
  }

  // A square of side 2 * half + 1 around (x, y), cut to the image.
  void dot(int x, int y, int half) {
    m_rast.rectangle(std::clamp(x - half, 0, m_width - 1),
                     std::clamp(y - half, 0, m_height - 1),
                     std::clamp(x + half, 0, m_width - 1),
                     std::clamp(y + half, 0, m_height - 1));
  }

  void center(int half) { dot(int(m_cx), int(m_cy), half); }

 private:
  Rasterizer2D& m_rast;
  const int m_width;
  const int m_height;
  const double m_cx;
  const double m_cy;
  const double m_radius;
};

// Set by fixClockTime; the clock follows the real time while empty.
std::optional<QTime> fixedClockTime;

}  // namespace

void drawClockAt(Image& image, int hour, int minute, int second) {
  Rasterizer2D rast(image);
  if (!startScene(rast, image)) return;
  ClockFace face(rast, image);
  const int thick = std::max(1, int(face.radius() / 40));

  rast.color(0.35f, 0.35f, 0.35f);
  for (int mark = 0; mark < 60; ++mark) {
    const bool hourMark = mark % 5 == 0;
    face.ray(mark / 60.0, hourMark ? 0.82 : 0.92, 1.0, hourMark ? thick : 0);
  }

  const double seconds = second / 60.0;
  const double minutes = (minute + seconds) / 60.0;
  const double hours = ((hour % 12) + minutes) / 12.0;
  rast.color(0, 0, 0);
  face.ray(hours, 0, 0.5, thick + 1);
  rast.color(0.1f, 0.3f, 0.8f);
  face.ray(minutes, 0, 0.75, thick);
  rast.color(0.85f, 0.1f, 0.1f);
  face.ray(seconds, 0, 0.88, 0);
  face.center(thick + 1);
}

void fixClockTime(int hour, int minute, int second) {
  fixedClockTime = QTime(hour, minute, second);
}

void releaseClockTime() { fixedClockTime.reset(); }

void drawClock(Image& image) {
  const QTime time = fixedClockTime.value_or(QTime::currentTime());
  drawClockAt(image, time.hour(), time.minute(), time.second());
}

namespace {

const int MAX_ITERATIONS = 100;

// Escape count of c = (cr, ci) under z -> z^2 + c, MAX_ITERATIONS when it
// stays bounded.
int escapeCount(double cr, double ci) {
  double zr = 0, zi = 0;
  for (int n = 0; n < MAX_ITERATIONS; ++n) {
    const double zr2 = zr * zr;
    const double zi2 = zi * zi;
    if (zr2 + zi2 > 4) return n;
    zi = 2 * zr * zi + ci;
    zr = zr2 - zi2 + cr;
  }
  return MAX_ITERATIONS;
}

struct Rgb {
  float r, g, b;
};

// Deep blue far outside, brightening through the colours towards the set
// itself, which is black.
std::array<Rgb, MAX_ITERATIONS + 1> escapePalette() {
  std::array<Rgb, MAX_ITERATIONS + 1> palette{};
  for (int n = 0; n < MAX_ITERATIONS; ++n) {
    const double t = 3 + 0.15 * n;
    palette[n] = {float(0.5 + 0.5 * std::cos(t)),
                  float(0.5 + 0.5 * std::cos(t + 0.6)),
                  float(0.5 + 0.5 * std::cos(t + 1.0))};
  }
  palette[MAX_ITERATIONS] = {0, 0, 0};
  return palette;
}

}  // namespace

void special(Image& image) {
  Rasterizer2D rast(image);
  if (!startScene(rast, image)) return;
  static const auto palette = escapePalette();
  const int width = int(image.width());
  const int height = int(image.height());
  // The whole set, [-2.5, 1] x [-1.25, 1.25] or more, at square pixels.
  const double scale = std::max(3.5 / width, 2.5 / height);
  for (int y = 0; y < height; ++y) {
    const double ci = (y + 0.5 - height / 2.0) * scale;
    for (int x = 0; x < width; ++x) {
      const double cr = -0.75 + (x + 0.5 - width / 2.0) * scale;
      const Rgb& c = palette[escapeCount(cr, ci)];
      rast.color(c.r, c.g, c.b);
      rast.rectangle(x, y, x, y);
    }
  }
}

const Scene* findScene(const std::string& label) {
  for (const Scene& scene : SCENES) {
    if (label == scene.label) return &scene;
  }
  return nullptr;
}
