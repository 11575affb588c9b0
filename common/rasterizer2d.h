#pragma once

#include <initializer_list>

#include "common/image.h"
#include "common/write_record.h"

// Draws 2D primitives into an image in one current colour. Nothing is
// clipped: every pixel a primitive touches must lie inside the image.
class Rasterizer2D {
 public:
  explicit Rasterizer2D(Image& image);

  void clear();
  // Intensities in [0, 1]; each channel is 255 * value, truncated.
  void color(float r, float g, float b);

  // Midpoint line for the first octant, 0 <= y1 - y0 <= x1 - x0.
  void line(int x0, int y0, int x1, int y1);
  // Both corners included.
  void rectangle(int x0, int y0, int x1, int y1);
  // Fills the bounding box of the three vertices.
  void triangle(int x0, int y0, int x1, int y1, int x2, int y2);
  // The octant from the top of the circle clockwise to the 45 degree
  // diagonal, each point (x, y) plotted at (mx + x, my + y).
  void circle(int mx, int my, int r);

 private:
  // Every write goes through plot or span. While a WriteRecord is active,
  // each primitive names its call first and every write is reported after
  // it is made; otherwise all that costs is one test of a pointer.
  void plot(int x, int y) {
    m_image.put(unsigned(x), unsigned(y), m_color);
    if (WriteRecord* record = WriteRecord::active())
      record->write(m_image, unsigned(x), unsigned(x), unsigned(y), m_color);
  }
  // Pixels x0 ... x1 of row y; the same pixels and the same checks as
  // plotting each of them from x0 on, without a check per pixel.
  void span(int x0, int x1, int y) {
    m_image.fillSpan(unsigned(x0), unsigned(x1), unsigned(y), m_color);
    if (WriteRecord* record = WriteRecord::active())
      record->write(m_image, unsigned(x0), unsigned(x1), unsigned(y), m_color);
  }
  void nameCall(const char* name, std::initializer_list<int> args) {
    if (WriteRecord* record = WriteRecord::active())
      record->call(m_image, name, args, m_color);
  }

  Image& m_image;
  rgba8 m_color;
};

// Twice the signed area of triangle abc: positive when c lies left of the
// directed line a -> b (counter-clockwise with y up).
float orient2d(float ax, float ay, float bx, float by, float cx, float cy);
