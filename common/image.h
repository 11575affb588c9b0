#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "external/filesystem/path.h"

// Reports a failed check (expression, file, line) on standard error and
// aborts. Active in every build type: a pixel outside the image is a caller
// bug that must never turn into a silent out-of-bounds write.
[[noreturn]] void checkFailed(const char* expression, const char* file,
                              unsigned line);

#define DOTLOOM_CHECK(expression) \
  ((expression) ? void(0) : checkFailed(#expression, __FILE__, __LINE__))

// One pixel: byte-for-byte RGBA8888, red first in memory.
struct rgba8 {
  std::uint8_t r, g, b, a;
};
static_assert(sizeof(rgba8) == 4, "rgba8 must be exactly four bytes");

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
    checkColumn(x);
    checkRow(y);
    m_pixels[x + y * m_width] = c;
  }

  // Writes c to pixels x0 ... x1 of row y, both included; nothing when
  // x1 < x0. Checks x0, then y, then x1 with the same checks as put, so a
  // span that leaves the image fails where a put of each pixel would first
  // fail; only then stores the whole span in one loop.
  void fillSpan(unsigned x0, unsigned x1, unsigned y, const rgba8& c);

  const rgba8* data() const { return m_pixels.data(); }

  // The image as the bytes of a PNG file, and back. toPng throws
  // std::runtime_error("unable to encode PNG") for an empty image, fromPng
  // std::runtime_error("unable to decode PNG") for bytes it does not
  // accept as a PNG image.
  std::string toPng() const;
  static Image fromPng(const std::string& bytes);

  // Both throw std::runtime_error ("unable to save <path>", "unable to load
  // <path>") when the file cannot be written or read as PNG. save writes a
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
  void checkColumn(unsigned x) const { DOTLOOM_CHECK(x < width()); }
  void checkRow(unsigned y) const { DOTLOOM_CHECK(y < height()); }

  std::uint32_t m_width = 0;
  std::uint32_t m_height = 0;
  std::vector<rgba8> m_pixels;
};
