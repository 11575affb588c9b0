#pragma once

// Small images written as ASCII rows, for tests that compare whole pictures.
//
// Rows are listed top first, as the window shows them: the LAST row is image
// row 0, and column 0 is the first character of every row. Characters:
//   '.'  opaque white (255, 255, 255, 255), the cleared state
//   '#'  the ink colour, opaque black (0, 0, 0, 255) unless given otherwise
//   '?'  any other colour (only produced when rendering)

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/image.h"

namespace ascii {

// A pixel as comparable, printable channel values.
using Channels = std::array<int, 4>;

inline Channels channels(const rgba8& p) { return {p.r, p.g, p.b, p.a}; }
inline bool same(const rgba8& a, const rgba8& b) {
  return channels(a) == channels(b);
}

inline const rgba8 white{255, 255, 255, 255};
inline const rgba8 black{0, 0, 0, 255};

inline rgba8 pixel(const Image& image, unsigned x, unsigned y) {
  return image.data()[x + y * image.width()];
}

// Builds an image from rows (top first); all rows must have the same length.
inline Image fromRows(const std::vector<std::string>& rows,
                      const rgba8& ink = black) {
  const unsigned height = unsigned(rows.size());
  const unsigned width = rows.empty() ? 0 : unsigned(rows[0].size());
  Image image(width, height);
  for (unsigned row = 0; row < height; ++row) {
    EXPECT_EQ(rows[row].size(), width) << "ragged row " << row;
    const unsigned y = height - 1 - row;
    for (unsigned x = 0; x < width && x < rows[row].size(); ++x)
      if (rows[row][x] == '#') image.put(x, y, ink);
  }
  return image;
}

// Builds a white image of the given size with ink at the given pixels.
inline Image fromPoints(unsigned width, unsigned height,
                        const std::vector<std::pair<int, int>>& points,
                        const rgba8& ink = black) {
  Image image(width, height);
  for (const auto& [x, y] : points) image.put(unsigned(x), unsigned(y), ink);
  return image;
}

inline std::vector<std::string> toRows(const Image& image,
                                       const rgba8& ink = black) {
  std::vector<std::string> rows;
  for (unsigned y = image.height(); y-- > 0;) {
    std::string row;
    for (unsigned x = 0; x < image.width(); ++x) {
      const Channels p = channels(pixel(image, x, y));
      row += p == channels(white) ? '.' : p == channels(ink) ? '#' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

// Both pictures side by side, bottom rows aligned, each line labelled with
// its image row y.
inline std::string sideBySide(const Image& actual, const Image& expected,
                              const rgba8& ink) {
  const auto left = toRows(actual, ink), right = toRows(expected, ink);
  const std::string heading = "actual";
  const std::size_t width =
      std::max<std::size_t>(left.empty() ? 0 : left[0].size(), heading.size());
  std::ostringstream out;
  out << "  y  " << heading << std::string(width - heading.size(), ' ')
      << "  expected\n";
  // Row y of a picture with n rows is its line n - 1 - y.
  const auto line = [](const std::vector<std::string>& rows, std::size_t y) {
    return y < rows.size() ? rows[rows.size() - 1 - y] : std::string();
  };
  for (std::size_t y = std::max(left.size(), right.size()); y-- > 0;) {
    std::string a = line(left, y);
    a.resize(width, ' ');
    out.width(3);
    out << y << "  " << a << "  " << line(right, y) << "\n";
  }
  return out.str();
}

// Pixel-exact comparison; a mismatch reports the first differing pixel and
// both pictures.
inline testing::AssertionResult sameImage(const Image& actual,
                                          const Image& expected,
                                          const rgba8& ink = black) {
  if (actual.width() != expected.width() ||
      actual.height() != expected.height())
    return testing::AssertionFailure()
           << "size " << actual.width() << " x " << actual.height()
           << ", expected " << expected.width() << " x " << expected.height()
           << "\n"
           << sideBySide(actual, expected, ink);
  for (unsigned y = 0; y < actual.height(); ++y)
    for (unsigned x = 0; x < actual.width(); ++x) {
      const Channels a = channels(pixel(actual, x, y));
      const Channels e = channels(pixel(expected, x, y));
      if (a != e)
        return testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") is "
               << testing::PrintToString(a) << ", expected "
               << testing::PrintToString(e) << "\n"
               << sideBySide(actual, expected, ink);
    }
  return testing::AssertionSuccess();
}

inline testing::AssertionResult matchesRows(
    const Image& actual, const std::vector<std::string>& rows,
    const rgba8& ink = black) {
  return sameImage(actual, fromRows(rows, ink), ink);
}

}  // namespace ascii
