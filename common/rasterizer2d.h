#pragma once

#include <initializer_list>

#include "common/image.h"
#include "common/record/pixel_log.h"

class WriteRecord;

// Draws 2D primitives into an image in one current colour. Nothing is
// clipped: every pixel a primitive touches must lie inside the image.
//
// The primitives are the exercise. They are listed, with what a correct
// one draws, in common/exercise/primitives.h: line(x0, y0, x1, y1),
// rectangle(x0, y0, x1, y1), triangle(x0, y0, x1, y1, x2, y2) and
// circle(mx, my, r), all ints. Each one's body is in
// common/rasterizer2d.cpp (drawLine for line, and so on); it writes its
// pixels with plot(x, y), or a row at once with span(x0, x1, y). The bodies
// shipped are the starting points: a first-octant line, a triangle filled
// as its bounding box, one octant of a circle. Completing them is the
// exercise, and dotloom-check judges them against those definitions.
//
// A new primitive is an entry in that list and its body in
// common/rasterizer2d.cpp: the list declares both here and defines the
// member in common/record/recording.cpp, which names each call to the
// record of the window and of dotloom-check and runs the body. The window
// replays it and shows it in the expected picture as it was written; to
// be judged it needs a definition in dotloom-check as well
// (docs/learning.md, "A primitive of your own").
class Rasterizer2D {
 public:
  explicit Rasterizer2D(Image& image);

  void clear();
  // Intensities in [0, 1]; each channel is 255 * value, truncated.
  void color(float r, float g, float b);

  // The primitives of the list: void line(int x0, int y0, int x1, int y1)
  // and the others.
#define DOTLOOM_PRIMITIVE(name, body, parameters, arguments) \
  void name parameters;
#include "common/exercise/primitives.h"

  // While one lives, every rasterizer reports its clears, its calls and
  // their writes to `record` (common/record/write_record.h); the one before it
  // is restored afterwards. Without one, drawing costs what it did before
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
  // Their bodies, in common/rasterizer2d.cpp: void drawLine(int x0, int y0,
  // int x1, int y1) and the others.
#define DOTLOOM_PRIMITIVE(name, body, parameters, arguments) \
  void body parameters;
#include "common/exercise/primitives.h"

  // The one pixel write: pixel (x, y) in the current colour. A pixel
  // outside the image ends the program with the failed check on stderr.
  void plot(int x, int y) {
    m_image.put(unsigned(x), unsigned(y), m_color);
    if (m_record) {
      if (!m_log.ready(m_color))
        m_log = report(*m_record, m_image, m_log, m_color);
      *m_log.next++ = PixelLog::pixel(x, y);
    }
  }
  // Pixels x0 ... x1 of row y (x0 <= x1) as one write: the same pixels and
  // the same checks as plotting each of them from x0 on, without a check
  // per pixel.
  void span(int x0, int x1, int y) {
    m_image.fillSpan(unsigned(x0), unsigned(x1), unsigned(y), m_color);
    if (m_record) m_log = report(*m_record, m_image, m_log, x0, x1, y, m_color);
  }

  // The rest is common/record/recording.cpp: each primitive runs its
  // body on a copy of the rasterizer that reports to the record in use, or
  // on one that does not, where the test above is known to fail.
  Rasterizer2D(Image& image, const rgba8& color, WriteRecord* record);
  template <class Body>
  void draw(const char* name, std::initializer_list<int> args, Body body);
  template <class Body>
  static void drawRecorded(Body body, Rasterizer2D pen);
  template <class Body>
  void drawWithin(const char* name, std::initializer_list<int> args, Body body);
  // The end of a body: the record takes what is left in the log.
  void finish();
  // Static, with the log and the colour by value: nothing of the
  // rasterizer's own leaves the body, so that the copy's members stay in
  // registers. Each hands the log's pixels to the record and returns the
  // log emptied: the first for pixels in `color`, the second after
  // reporting the span.
  static PixelLog report(WriteRecord& record, const Image& image, PixelLog log,
                         rgba8 color);
  static PixelLog report(WriteRecord& record, const Image& image, PixelLog log,
                         int x0, int x1, int y, rgba8 color);

  Image& m_image;
  rgba8 m_color;
  WriteRecord* m_record = nullptr;  // null but while a call is recorded
  PixelLog m_log;                   // the pixels plotted, not yet in the record
};

// Twice the signed area of triangle abc: positive when c lies left of the
// directed line a -> b (counter-clockwise with y up).
float orient2d(float ax, float ay, float bx, float by, float cx, float cy);
