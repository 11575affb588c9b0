#pragma once

#include <initializer_list>

#include "common/image.h"

class WriteRecord;

// Draws 2D primitives into an image in one current colour. Nothing is
// clipped: every pixel a primitive touches must lie inside the image.
//
// The primitives are the exercise. Each one's body is in
// common/rasterizer2d.cpp (drawLine for line, and so on); it writes its
// pixels with plot(x, y), or a row at once with span(x0, x1, y). The
// comments below say what a correct primitive draws; the bodies shipped are
// the starting points: a first-octant line, a triangle filled as its
// bounding box, one octant of a circle. Completing them is the exercise,
// and dotloom-check judges them against these definitions.
//
// A new primitive is one line in the list below, like the four there
// (its name as the record shows the call, its body, its arguments), the
// body's declaration beside theirs, and the body itself in
// common/rasterizer2d.cpp. Drawing through plot and span, it is recorded
// like the others.
class Rasterizer2D {
 public:
  explicit Rasterizer2D(Image& image);

  void clear();
  // Intensities in [0, 1]; each channel is 255 * value, truncated.
  void color(float r, float g, float b);

  // From (x0, y0) to (x1, y1), in any direction: both end points are
  // written, and exactly one pixel for each coordinate along the major axis
  // (x when |x1 - x0| >= |y1 - y0|, else y), its other coordinate the
  // integer nearest the ideal line there (either one on a tie).
  void line(int x0, int y0, int x1, int y1) {
    draw("line", &Rasterizer2D::drawLine, x0, y0, x1, y1);
  }
  // Every pixel with x between x0 and x1 and y between y0 and y1, both
  // corners included, each written once.
  void rectangle(int x0, int y0, int x1, int y1) {
    draw("rectangle", &Rasterizer2D::drawRectangle, x0, y0, x1, y1);
  }
  // In either winding, every pixel (x, y) whose point lies inside the
  // triangle, exactly once, and of those on its boundary the ones on a top
  // or left edge only (the top-left rule: a top edge is horizontal with the
  // triangle below it, a left edge has the triangle on its right, a vertex
  // counts when both of its edges do). A triangle of zero area writes
  // nothing; two that share an edge write their union once.
  void triangle(int x0, int y0, int x1, int y1, int x2, int y2) {
    draw("triangle", &Rasterizer2D::drawTriangle, x0, y0, x1, y1, x2, y2);
  }
  // All eight octants around (mx, my): the mirror images (+-x, +-y) and
  // (+-y, +-x) of the points (x, y) for x = 0, 1, 2, ... while x <= y,
  // where y is the integer nearest sqrt(r * r - x * x). r = 0 writes the
  // centre alone.
  void circle(int mx, int my, int r) {
    draw("circle", &Rasterizer2D::drawCircle, mx, my, r);
  }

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
  static WriteRecord* activeRecord() { return s_recordInUse; }

 private:
  // The bodies of the primitives, in common/rasterizer2d.cpp.
  void drawLine(int x0, int y0, int x1, int y1);
  void drawRectangle(int x0, int y0, int x1, int y1);
  void drawTriangle(int x0, int y0, int x1, int y1, int x2, int y2);
  void drawCircle(int mx, int my, int r);

  // The one pixel write: pixel (x, y) in the current colour. A pixel
  // outside the image ends the program with the failed check on stderr.
  void plot(int x, int y) {
    m_image.put(unsigned(x), unsigned(y), m_color);
    if (s_recordInUse) recordWrite(x, x, y);
  }
  // Pixels x0 ... x1 of row y (x0 <= x1) as one write: the same pixels and
  // the same checks as plotting each of them from x0 on, without a check
  // per pixel.
  void span(int x0, int x1, int y) {
    m_image.fillSpan(unsigned(x0), unsigned(x1), unsigned(y), m_color);
    if (s_recordInUse) recordWrite(x0, x1, y);
  }

  // Names the call to the record in use, as it reads in code, and runs its
  // body. (common/rasterizer2d_record.cpp has the rest of recording.)
  template <class... Args>
  void draw(const char* name, void (Rasterizer2D::*body)(Args...),
            Args... args) {
    if (s_recordInUse) recordCall(name, {args...});
    (this->*body)(args...);
  }
  void recordCall(const char* name, std::initializer_list<int> args);
  void recordWrite(int x0, int x1, int y);

  // The record of the innermost Recording, or null.
  static inline WriteRecord* s_recordInUse = nullptr;

  Image& m_image;
  rgba8 m_color;
};

// Twice the signed area of triangle abc: positive when c lies left of the
// directed line a -> b (counter-clockwise with y up).
float orient2d(float ax, float ay, float bx, float by, float cx, float cy);
