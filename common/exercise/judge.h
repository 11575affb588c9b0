#pragma once

// The one judge of a picture, for the checker and for every view of the
// window alike: how often each pixel was written against what the
// definitions of the calls expect of it, pixel by pixel; the first rule
// the picture breaks, in one line; and, for any pixel, what the
// definitions say of it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/exercise/cases.h"
#include "common/image.h"

namespace check {

// How many times each pixel of a width x height image was written, row 0
// first.
class Counts {
 public:
  Counts(int width, int height)
      : m_width(width),
        m_height(height),
        m_at(std::size_t(width) * std::size_t(height)) {}
  int width() const { return m_width; }
  int height() const { return m_height; }
  std::uint32_t operator()(int x, int y) const { return m_at[index(x, y)]; }
  void add(int x, int y, std::uint32_t times = 1) {
    std::uint32_t& at = m_at[index(x, y)];
    at = times > UINT32_MAX - at ? UINT32_MAX : at + times;
  }
  // A count as another process counted it.
  void set(int x, int y, std::uint8_t n) { m_at[index(x, y)] = n; }
  // A pixel no write was heard of but which is no longer white was still
  // written, once.
  void atLeastOnce(int x, int y) {
    std::uint32_t& at = m_at[index(x, y)];
    if (at == 0) at = 1;
  }

 private:
  std::size_t index(int x, int y) const {
    return std::size_t(y) * std::size_t(m_width) + std::size_t(x);
  }
  int m_width, m_height;
  std::vector<std::uint32_t> m_at;
};

// What one pixel of a judged picture shows, in rising order of how much
// it tells: a picture cell of many pixels shows the highest.
enum class Mark : std::uint8_t { empty, right, missing, extra, twice };

// The colours of the marks in every difference picture, the window's and
// the checker's: white, black, blue, red, orange.
rgba8 markColor(Mark mark);

// Each triangle and rectangle must write every pixel it covers exactly
// once, so that a pair or fan sharing edges covers each pixel once (a
// pixel inside two overlapping triangles is written twice); a pixel
// written more often is "written twice". Lines and circles are judged as
// pixel sets: each of their pixels at least once (either one where the
// ideal line passes half-way between two), none outside them; a pixel of
// theirs written more often than they pass through it is right, and only
// counted as overwritten.
struct Judgement {
  int width = 0, height = 0;
  std::vector<Mark> marks;             // [y * width + x]
  std::vector<std::uint8_t> expected;  // 1 where the resolved expectation is
  std::size_t missing = 0, extra = 0, twice = 0;
  std::size_t overwritten = 0;
  // The first rule the picture breaks, "end point (13, 19) not written";
  // empty when it breaks none.
  std::string message;
  Mark at(int x, int y) const {
    return marks[std::size_t(y) * std::size_t(width) + std::size_t(x)];
  }
  bool pass() const { return missing == 0 && extra == 0 && twice == 0; }
};

// The calls drew `written` together. `given`, when there is one, holds
// writes that are right as they are (those of calls the definitions do not
// know) and that `written` includes. Pixels the definitions put outside
// the image are left out.
Judgement judge(const std::vector<Call>& calls, const Counts& written,
                const Counts* given = nullptr);
inline Judgement judge(const Case& c, const Counts& written) {
  return judge(c.calls, written);
}

// What the definitions say of pixel p of the judged picture, in one line,
// worded as the checker's message: why it is missing, extra or written
// twice; for a right pixel the rule it keeps ("pixel (12, 5) lies on the
// circle"); "" for an empty one, or a right one that no definition covers.
// In a picture of several calls it names the call. `given` as for judge().
std::string reasonAt(const std::vector<Call>& calls, const Counts& written,
                     const Judgement& j, const Point& p,
                     const Counts* given = nullptr);

// What the definitions say of pixel p whatever wrote it, for a readout
// under the mouse: whether a correct primitive writes it and why, in the
// words of the messages above. "written: pixel (12, 20) lies inside the
// triangle", "not written: pixel (15, 12) lies outside the triangle".
std::string definitionAt(const std::vector<Call>& calls, const Point& p);

}  // namespace check
