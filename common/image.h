#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "external/filesystem/path.h"

// Reports a failed check (expression, file, line) on standard error and
// aborts. Active in every build type: a pixel outside the image is a caller
// bug that must never turn into a silent out-of-bounds write.
[[noreturn]] void checkFailed(const char* expression, const char* file,
                              unsigned line);
// The same report with the values the expression was about after it, as
// in "check failed: y < height() (x 12, y 150, image 200 x 150)".
[[noreturn]] void checkFailed(const char* expression, const char* file,
                              unsigned line, const std::string& values);

#define DOTLOOM_CHECK(expression) \
  ((expression) ? void(0) : checkFailed(#expression, __FILE__, __LINE__))

// One pixel: byte-for-byte RGBA8888, red first in memory.
struct rgba8 {
  std::uint8_t r, g, b, a;
};
static_assert(sizeof(rgba8) == 4, "rgba8 must be exactly four bytes");

// A pixel's four bytes as one word and back, copied as they lie: two
// colours compared in one step, and a word the compiler moves in a general
// register (built byte by byte, it went through a vector register, a slower
// store per pixel).
inline std::uint32_t colorWord(const rgba8& c) {
  std::uint32_t w;
  std::memcpy(&w, &c, sizeof w);
  return w;
}
inline rgba8 wordColor(std::uint32_t w) {
  rgba8 c;
  std::memcpy(&c, &w, sizeof c);
  return c;
}

// Row-major software framebuffer; pixel (x, y) is element x + y * width.
class Image {
 public:
  Image() = default;
  Image(unsigned width, unsigned height);

  Image(const Image&) = default;
  Image& operator=(const Image&) = default;
  // A moved-from image is left 0 x 0, so its sizes keep describing its
  // pixels and put still refuses every coordinate.
  Image(Image&& other) noexcept;
  Image& operator=(Image&& other) noexcept;

  void resize(unsigned width, unsigned height);

  unsigned width() const { return m_width; }
  unsigned height() const { return m_height; }

  // Opaque white everywhere.
  void clear();

  void put(unsigned x, unsigned y, const rgba8& c) {
    checkColumn(x, x, x, y);
    checkRow(y, x, x);
    // In 64 bits, the index needs no widening step per pixel.
    m_pixels[std::size_t(y) * m_width + x] = c;
  }

  // Writes c to pixels x0 ... x1 of row y, both included; nothing when
  // x1 < x0. Checks x0, then y, then x1 with the same checks as put, so a
  // span that leaves the image fails where a put of each pixel would first
  // fail; only then stores the whole span at once. Inline, like put: a
  // call per row is what short rows would pay for most.
  void fillSpan(unsigned x0, unsigned x1, unsigned y, const rgba8& c) {
    // x0 <= x1 < width holds x0 < width as well, so a span that is inside
    // takes two comparisons fewer; any other goes through every check.
    if (!(x0 <= x1 && x1 < m_width && y < m_height)) {
      checkSpan(x0, x1, y);
      return;
    }
    storePixels(&m_pixels[x0 + y * m_width], x1 - x0 + 1, c);
  }

  const rgba8* data() const { return m_pixels.data(); }

  // The image as the bytes of a PNG file, and back. toPng throws
  // std::runtime_error("unable to encode PNG") for an empty image, fromPng
  // std::runtime_error("unable to decode PNG") for bytes it does not
  // accept as a PNG image.
  std::string toPng() const;
  static Image fromPng(const std::string& bytes);

  // Both throw std::runtime_error ("unable to save <path>", "unable to load
  // <path>") when the file cannot be written or read as PNG; a file over
  // one of the limits below says which ("unable to load <path>: more than
  // 8388608 bytes of text and metadata"). save writes a
  // regular file: it replaces the file of that name (through a symbolic
  // link, the file the link points to) in one step, keeping its permission
  // bits, and refuses a folder, FIFO, socket or device there and a file
  // that may not be written.
  void save(const filesystem::path& path) const;
  static Image load(const filesystem::path& path);

  // Loading refuses files whose header claims more pixels than this before
  // decoding, since a file of a few bytes can claim any size. 8192 x 8192,
  // twice an 8K screen, is 256 MiB as RGBA; decoding and converting one
  // takes about four times that at the peak. The chunks are checked as
  // well before decoding (common/png_chunks.h).
  static constexpr std::uint64_t LOAD_PIXEL_LIMIT = std::uint64_t(1) << 26;

 protected:
  // Stores c into count pixels with the fastest stores the processor has.
  // Where wchar_t is 32 bits wide, a pixel is one wchar_t to the C library,
  // whose wmemset picks its widest vector stores at run time (glibc: AVX2,
  // AVX-512 or rep stos, by processor and length); a loop compiled here could
  // only use what every x86-64 processor has. Elsewhere, a loop the compiler
  // vectorises: the colour goes in as one 32-bit word, which it broadcasts
  // into a vector register.
  static void storePixels(rgba8* pixels, std::size_t count, const rgba8& c) {
    const std::uint32_t word = colorWord(c);
    if constexpr (sizeof(wchar_t) == sizeof word) {
      std::wmemset(reinterpret_cast<wchar_t*>(pixels), wchar_t(word), count);
    } else {
      auto* bytes = reinterpret_cast<unsigned char*>(pixels);
      for (std::size_t i = 0; i < count; ++i)
        std::memcpy(bytes + i * sizeof word, &word, sizeof word);
    }
  }

  // The bounds checks of put (x0 == x1) and fillSpan; a failure names the
  // pixel or span and the image size, so the faulty call can be found.
  void checkColumn(unsigned x, unsigned x0, unsigned x1, unsigned y) const {
    if (!(x < width()))
      accessFailed("x < width()", __FILE__, __LINE__, x0, x1, y, m_width,
                   m_height);
  }
  void checkRow(unsigned y, unsigned x0, unsigned x1) const {
    if (!(y < height()))
      accessFailed("y < height()", __FILE__, __LINE__, x0, x1, y, m_width,
                   m_height);
  }
  // The checks of fillSpan in their order, for a span that is empty or
  // leaves the image; out of line, as it is seldom run.
  void checkSpan(unsigned x0, unsigned x1, unsigned y) const;
  // checkFailed with the values: "x 12, y 150, image 200 x 150", or
  // "x0 3, x1 250, y 4, image ..." for a span. Out of line, words and all,
  // so that a loop of puts holds nothing of it but a call it never makes.
  [[noreturn]] static void accessFailed(const char* expression,
                                        const char* file, unsigned line,
                                        unsigned x0, unsigned x1, unsigned y,
                                        unsigned width, unsigned height);

  std::uint32_t m_width = 0;
  std::uint32_t m_height = 0;
  std::vector<rgba8> m_pixels;
};
