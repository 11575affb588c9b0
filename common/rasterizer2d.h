#pragma once

#include <cstdint>
#include <initializer_list>

#include "common/image.h"
#include "common/record/write_record.h"

// The drawing half of Rasterizer2D: the primitives' bodies, the exercise
// (common/rasterizer2d.cpp), and the two writes they draw with. Only a
// Rasterizer2D is one; what each primitive must draw is said at its member
// there.
class Primitives2D {
 public:
  // Intensities in [0, 1]; each channel is 255 * value, truncated.
  void color(float r, float g, float b);

 private:
  friend class Rasterizer2D;
  explicit Primitives2D(Image& image);

  // The bodies. A body that calls another primitive (a triangle drawn
  // through line) runs that one's body as part of its own call.
  void line(int x0, int y0, int x1, int y1);
  void rectangle(int x0, int y0, int x1, int y1);
  void triangle(int x0, int y0, int x1, int y1, int x2, int y2);
  void circle(int mx, int my, int r);

  // The one pixel write: pixel (x, y) in the current colour. A pixel
  // outside the image ends the program with the failed check on stderr.
  void plot(int x, int y) {
    m_image.put(unsigned(x), unsigned(y), wordColor(m_colorWord));
    if (m_sink) m_sink->plotted(x, y);
  }
  // Pixels x0 ... x1 of row y (x0 <= x1) as one write: the same pixels and
  // the same checks as plotting each of them from x0 on, without a check
  // per pixel.
  void span(int x0, int x1, int y) {
    m_image.fillSpan(unsigned(x0), unsigned(x1), unsigned(y), m_color);
    if (m_sink)
      m_sink->write(m_image, unsigned(x0), unsigned(x1), unsigned(y), m_color);
  }

  Image& m_image;
  rgba8 m_color;
  // m_color again, as one word, for plot: to the compiler a pixel stored
  // into the image (an rgba8) might change m_color, so a body's loop of
  // plots would read m_color again for every pixel (8 % of a line's time
  // here); a word it keeps in a register.
  std::uint32_t m_colorWord;
  // Where the writes of the call running go besides the image: the record
  // in use, or null while nothing records this image.
  WriteRecord* m_sink = nullptr;
};

// Draws 2D primitives into an image in one current colour. Nothing is
// clipped: every pixel a primitive touches must lie inside the image.
//
// The primitives are the exercise: line(x0, y0, x1, y1),
// rectangle(x0, y0, x1, y1), triangle(x0, y0, x1, y1, x2, y2) and
// circle(mx, my, r), all ints. Their bodies, of the same names, are in
// common/rasterizer2d.cpp; they write their pixels with plot(x, y), or a
// row at once with span(x0, x1, y). The bodies shipped are the starting
// points: a first-octant line, a triangle filled as its bounding box, one
// octant of a circle.
//
// While a record is in use (Recording), each primitive below names its
// call to it as code calls it, "line" with its arguments, and runs its
// body; plot and span hand the record their writes. A new primitive is
// such a member and its body (docs/learning.md, "A primitive of your
// own").
class Rasterizer2D : public Primitives2D {
 public:
  explicit Rasterizer2D(Image& image) : Primitives2D(image) {}

  void clear();

  // What a correct one draws, as dotloom-check judges it
  // (common/exercise/rules.h):

  // From (x0, y0) to (x1, y1), in any direction: both end points are
  // written, and exactly one pixel for each coordinate along the major axis
  // (x when |x1 - x0| >= |y1 - y0|, else y), its other coordinate the
  // integer nearest the ideal line there (either one on a tie).
  void line(int x0, int y0, int x1, int y1) {
    const Call call(*this, __func__, {x0, y0, x1, y1});
    Primitives2D::line(x0, y0, x1, y1);
  }
  // Every pixel with x between x0 and x1 and y between y0 and y1, both
  // corners included, each written once.
  void rectangle(int x0, int y0, int x1, int y1) {
    const Call call(*this, __func__, {x0, y0, x1, y1});
    Primitives2D::rectangle(x0, y0, x1, y1);
  }
  // In either winding, every pixel (x, y) whose point lies inside the
  // triangle, exactly once, and of those on its boundary the ones on a top
  // or left edge only (the top-left rule: a top edge is horizontal with the
  // triangle below it, a left edge has the triangle on its right, a vertex
  // counts when both of its edges do). A triangle of zero area writes
  // nothing; two that share an edge write their union once.
  void triangle(int x0, int y0, int x1, int y1, int x2, int y2) {
    const Call call(*this, __func__, {x0, y0, x1, y1, x2, y2});
    Primitives2D::triangle(x0, y0, x1, y1, x2, y2);
  }
  // All eight octants around (mx, my): the mirror images (+-x, +-y) and
  // (+-y, +-x) of the points (x, y) for x = 0, 1, 2, ... while x <= y,
  // where y is the integer nearest sqrt(r * r - x * x). r = 0 writes the
  // centre alone.
  void circle(int mx, int my, int r) {
    const Call call(*this, __func__, {mx, my, r});
    Primitives2D::circle(mx, my, r);
  }

  // While one lives, every rasterizer reports its clears, its calls and
  // their writes to `record` (common/record/write_record.h); the one before
  // it is restored afterwards.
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
  // A primitive call from its start to its end. While a record is in use
  // and records this image, the record hears of the call, and the
  // rasterizer hands it the call's writes; a call made while another one
  // runs (a body drawing with a rasterizer of its own) is part of that
  // one.
  class Call {
   public:
    Call(Rasterizer2D& rast, const char* name, std::initializer_list<int> args)
        : m_rast(rast),
          m_outer(rast.m_sink),
          m_recorded(s_recordInUse && rast.begin(name, args, m_outerColor)) {}
    ~Call() {
      if (m_recorded) m_rast.end(m_outer, m_outerColor);
    }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

   private:
    Rasterizer2D& m_rast;
    WriteRecord* m_outer;            // where the writes went before this call
    std::uint32_t m_outerColor = 0;  // in which colour
    bool m_recorded;
  };
  // Whether the record in use records this image; then it hears of the
  // call and of its writes until end.
  bool begin(const char* name, std::initializer_list<int> args,
             std::uint32_t& outerColor);
  void end(WriteRecord* outer, std::uint32_t outerColor);

  static inline WriteRecord* s_recordInUse = nullptr;
};

// Twice the signed area of triangle abc: positive when c lies left of the
// directed line a -> b (counter-clockwise with y up).
float orient2d(float ax, float ay, float bx, float by, float cx, float cy);
