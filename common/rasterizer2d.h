#pragma once

#include "common/image.h"

class WriteRecord;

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

  // While one lives, every rasterizer reports its clears, its calls and
  // their writes to `record` (common/write_record.h); the one before it is
  // restored afterwards. Without one, drawing costs what it did before
  // anything could record.
  class Recording {
   public:
    explicit Recording(WriteRecord& record);
    ~Recording();
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

   private:
    WriteRecord* m_previous;
  };
  // The record of the innermost Recording, or null.
  static WriteRecord* activeRecord();

 private:
  // The algorithms themselves are in rasterizer2d.cpp, in class Pen.
  Image& m_image;
  rgba8 m_color;
};

// Twice the signed area of triangle abc: positive when c lies left of the
// directed line a -> b (counter-clockwise with y up).
float orient2d(float ax, float ay, float bx, float by, float cx, float cy);
