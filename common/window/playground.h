#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/exercise/cases.h"
#include "common/image.h"

class WriteRecord;
class WriteHistory;
class Difference;

// One primitive call to play with: its control points (a line's ends, a
// triangle's corners, a circle's centre and a point on it) are handles
// that move in whole image pixels, and each move draws the call again
// through the exercise's own primitive, recorded, with the marks of the
// difference from the definition over it (missing, extra, written twice).
// Free of any window: the window shows its picture and handles and moves
// them with the mouse.
class Playground {
 public:
  Playground();
  ~Playground();

  // The shape at points of its own, laid out for an image of that size.
  void start(check::Shape shape, unsigned width, unsigned height);
  // The call's own points; false (nothing changes) when its definition
  // does not lie in an image of that size.
  bool open(const check::Call& call, unsigned width, unsigned height);

  check::Shape shape() const { return m_shape; }
  // The call the handles make: a circle's radius is the distance from its
  // centre to the second handle, rounded.
  check::Call call() const;
  const std::vector<check::Point>& handles() const { return m_handles; }
  // The handle on pixel p, the last one drawn first; -1 for none.
  int handleAt(const check::Point& p) const;
  // Moves handle i to p; false (nothing moves) where the definition would
  // leave the image.
  bool move(int handle, const check::Point& p);

  // Draws the call into a picture of the given size; false, with nothing
  // drawn, when the call would leave it (the handles then keep their
  // place only if they fit, else the shape starts over).
  void draw(unsigned width, unsigned height);
  // While held the exercise's primitive is not run: only the definition's
  // pixels show (all of them missing). For a primitive that wrote outside
  // the image the last time.
  void hold(bool held) { m_held = held; }
  bool held() const { return m_held; }

  const Image& picture() const { return m_picture; }
  // "playground: line(10, 10, 13, 19) — 0 missing, 0 extra".
  std::string title() const;
  // What was drawn at pixel p and what the definition says of it:
  // "written once — the definition: written: pixel (12, 5) lies inside the
  // triangle";
  // for a pixel missing, extra or written twice, the judge's reason, as
  // the difference view gives it.
  std::string readout(const check::Point& p) const;

 private:
  bool fits(const check::Call& call, unsigned width, unsigned height) const;

  check::Shape m_shape = check::Shape::line;
  std::vector<check::Point> m_handles;
  unsigned m_width = 0, m_height = 0;
  bool m_held = false;
  Image m_target;  // what the primitive drew
  std::unique_ptr<WriteRecord> m_record;
  std::unique_ptr<WriteHistory> m_history;
  std::unique_ptr<Difference> m_difference;  // none while held
  Image m_picture;
};
