#pragma once

// A case judged on the one picture its calls drew together: how often each
// pixel was written against what the rules expect of the calls, pixel by
// pixel, and the first rule the picture breaks, in one line.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/exercise/cases.h"

namespace check {

// How many times each pixel of a width x height image was written, row 0
// first; a count stops at 255.
class Counts {
 public:
  Counts(int width, int height)
      : m_width(width),
        m_height(height),
        m_at(std::size_t(width) * std::size_t(height)) {}
  int width() const { return m_width; }
  int height() const { return m_height; }
  std::uint8_t operator()(int x, int y) const { return m_at[index(x, y)]; }
  void add(int x, int y) {
    std::uint8_t& at = m_at[index(x, y)];
    if (at < 255) ++at;
  }
  // A count as another process counted it.
  void set(int x, int y, std::uint8_t n) { m_at[index(x, y)] = n; }
  // A pixel no write was heard of but which is no longer white was still
  // written, once.
  void atLeastOnce(int x, int y) {
    std::uint8_t& at = m_at[index(x, y)];
    if (at == 0) at = 1;
  }

 private:
  std::size_t index(int x, int y) const {
    return std::size_t(y) * std::size_t(m_width) + std::size_t(x);
  }
  int m_width, m_height;
  std::vector<std::uint8_t> m_at;
};

// What one pixel of a judged picture shows, in rising order of how much
// it tells: a picture cell of many pixels shows the highest.
enum class Mark : std::uint8_t { empty, right, missing, extra, twice };

// Lines and circles may write a pixel more often than their calls pass
// through it; triangles may not.
inline bool mayWriteTwice(Shape shape) { return shape != Shape::triangle; }

// Triangles must write every pixel of their union exactly once, so that a
// pair or fan sharing edges covers each pixel once (a pixel inside two
// overlapping triangles is written twice); a pixel written more often is
// "written twice". Lines and circles are judged as pixel sets: each of
// their pixels at least once, none outside them; a pixel written more
// often than the calls pass through it is only noted.
struct Judgement {
  int width = 0, height = 0;
  std::vector<Mark> marks;             // [y * width + x]
  std::vector<std::uint8_t> expected;  // 1 where the resolved expectation is
  std::size_t missing = 0, extra = 0, twice = 0;
  bool twiceAllowed = false;
  // The first rule the picture breaks, "end point (13, 19) not written";
  // empty when it breaks none.
  std::string message;
  Mark at(int x, int y) const {
    return marks[std::size_t(y) * std::size_t(width) + std::size_t(x)];
  }
  bool pass() const {
    return missing == 0 && extra == 0 && (twiceAllowed || twice == 0);
  }
};
Judgement judge(const Case& c, const Counts& counts);

}  // namespace check
