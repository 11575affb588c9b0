#include "common/rasterizer2d.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "common/write_record.h"

namespace {

// The record of the innermost Recording, or null.
WriteRecord* recordInUse = nullptr;

// Writes the pixels of one primitive call in one colour. The primitives'
// algorithms are written once, below, and compiled twice: for drawing
// alone, with nothing per pixel but the write, and for drawing while a
// record is in use, which hears of every write after it is made.
template <bool RECORDING>
class Pen {
 public:
  Pen(Image& image, const rgba8& color) : m_image(image), m_color(color) {}

  void line(int x0, int y0, int x1, int y1);
  void rectangle(int x0, int y0, int x1, int y1);
  void triangle(int x0, int y0, int x1, int y1, int x2, int y2);
  void circle(int mx, int my, int r);

 private:
  void plot(int x, int y) {
    m_image.put(unsigned(x), unsigned(y), m_color);
    if constexpr (RECORDING)
      recordInUse->write(m_image, unsigned(x), unsigned(x), unsigned(y),
                         m_color);
  }
  // Pixels x0 ... x1 of row y; the same pixels and the same checks as
  // plotting each of them from x0 on, without a check per pixel.
  void span(int x0, int x1, int y) {
    m_image.fillSpan(unsigned(x0), unsigned(x1), unsigned(y), m_color);
    if constexpr (RECORDING)
      recordInUse->write(m_image, unsigned(x0), unsigned(x1), unsigned(y),
                         m_color);
  }

  Image& m_image;
  const rgba8 m_color;
};

// Runs draw(pen) with the pen that fits: the recording one, after naming
// the call (as it reads in code) to the record, when a record is in use.
template <class Draw>
void drawCall(Image& image, const rgba8& color, const char* name,
              std::initializer_list<int> args, Draw draw) {
  if (!recordInUse) return draw(Pen<false>(image, color));
  recordInUse->call(image, name, args, color);
  draw(Pen<true>(image, color));
}

}  // namespace

Rasterizer2D::Recording::Recording(WriteRecord& record)
    : m_previous(recordInUse) {
  recordInUse = &record;
}

Rasterizer2D::Recording::~Recording() { recordInUse = m_previous; }

WriteRecord* Rasterizer2D::activeRecord() { return recordInUse; }

Rasterizer2D::Rasterizer2D(Image& image)
    : m_image(image), m_color{0, 0, 0, 255} {}

void Rasterizer2D::clear() {
  m_image.clear();
  if (recordInUse) recordInUse->cleared(m_image);
}

namespace {

// Out-of-range intensities (and NaN) are pinned to [0, 1] so that the
// conversion to a byte is always defined.
std::uint8_t channel(float value) {
  const float v = value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
  return std::uint8_t(255.0f * v);
}

}  // namespace

void Rasterizer2D::color(float r, float g, float b) {
  m_color = {channel(r), channel(g), channel(b), 255};
}

void Rasterizer2D::line(int x0, int y0, int x1, int y1) {
  drawCall(m_image, m_color, "line", {x0, y0, x1, y1},
           [&](auto pen) { pen.line(x0, y0, x1, y1); });
}

void Rasterizer2D::rectangle(int x0, int y0, int x1, int y1) {
  drawCall(m_image, m_color, "rectangle", {x0, y0, x1, y1},
           [&](auto pen) { pen.rectangle(x0, y0, x1, y1); });
}

void Rasterizer2D::triangle(int x0, int y0, int x1, int y1, int x2, int y2) {
  drawCall(m_image, m_color, "triangle", {x0, y0, x1, y1, x2, y2},
           [&](auto pen) { pen.triangle(x0, y0, x1, y1, x2, y2); });
}

void Rasterizer2D::circle(int mx, int my, int r) {
  drawCall(m_image, m_color, "circle", {mx, my, r},
           [&](auto pen) { pen.circle(mx, my, r); });
}

template <bool RECORDING>
void Pen<RECORDING>::line(int x0, int y0, int x1, int y1) {
  int x = x0, y = y0;
  const int dx = x1 - x0, dy = y1 - y0;
  const int delta_E = 2 * dy, delta_NE = 2 * (dy - dx);
  int d = 2 * dy - dx;
  plot(x, y);
  while (x < x1) {
    if (d >= 0) {  // a tie takes the diagonal step
      d += delta_NE;
      ++x;
      ++y;
    } else {
      d += delta_E;
      ++x;
    }
    plot(x, y);
  }
}

template <bool RECORDING>
void Pen<RECORDING>::rectangle(int x0, int y0, int x1, int y1) {
  if (x1 < x0) std::swap(x0, x1);
  if (y1 < y0) std::swap(y0, y1);
  for (int y = y0; y <= y1; ++y) span(x0, x1, y);
}

template <bool RECORDING>
void Pen<RECORDING>::triangle(int x0, int y0, int x1, int y1, int x2, int y2) {
  const int xmin = std::min({x0, x1, x2}), xmax = std::max({x0, x1, x2});
  const int ymin = std::min({y0, y1, y2}), ymax = std::max({y0, y1, y2});
  for (int y = ymin; y <= ymax; ++y) span(xmin, xmax, y);
}

template <bool RECORDING>
void Pen<RECORDING>::circle(int mx, int my, int r) {
  int x = 0, y = r;
  int d = 5 - 4 * r;  // decision value scaled by 4
  plot(mx + x, my + y);
  while (y > x) {
    const int delta_E = 4 * (2 * x + 3), delta_SE = 4 * (2 * (x - y) + 5);
    if (d < 0) {
      d += delta_E;
      ++x;
    } else {  // a tie steps south-east
      d += delta_SE;
      ++x;
      --y;
    }
    plot(mx + x, my + y);
  }
}

float orient2d(float ax, float ay, float bx, float by, float cx, float cy) {
  return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}
