#include "common/image.h"

#include <QImage>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

#include "external/filesystem/path.h"

void checkFailed(const char* expression, const char* file, unsigned line) {
  std::fprintf(stderr, "%s:%u: check failed: %s\n", file, line, expression);
  std::fflush(stderr);
  std::abort();
}

namespace {

// The pixel count and every index are 32-bit; a larger image would wrap.
std::uint32_t pixelCount(unsigned width, unsigned height) {
  const std::uint64_t count = std::uint64_t(width) * height;
  if (count > std::numeric_limits<std::uint32_t>::max())
    throw std::length_error("image of " + std::to_string(width) + " x " +
                            std::to_string(height) +
                            " pixels exceeds 4294967295 pixels");
  return std::uint32_t(count);
}

// Stores c into count pixels. The colour goes in as one 32-bit word so that
// the compiler can broadcast it into a vector register and vectorise the
// loop; an rgba8 of four separate bytes defeats that.
void store(rgba8* pixels, std::size_t count, const rgba8& c) {
  std::uint32_t word;
  std::memcpy(&word, &c, sizeof word);
  auto* bytes = reinterpret_cast<unsigned char*>(pixels);
  for (std::size_t i = 0; i < count; ++i)
    std::memcpy(bytes + i * sizeof word, &word, sizeof word);
}

QString qtPath(const filesystem::path& path) {
  return QString::fromUtf8(path.str(filesystem::native_path).c_str());
}

}  // namespace

Image::Image(unsigned width, unsigned height)
    : m_width(width), m_height(height), m_pixels(pixelCount(width, height)) {
  clear();
}

Image::Image(Image&& other) noexcept
    : m_width(std::exchange(other.m_width, 0)),
      m_height(std::exchange(other.m_height, 0)),
      m_pixels(std::move(other.m_pixels)) {
  other.m_pixels.clear();
}

Image& Image::operator=(Image&& other) noexcept {
  if (this != &other) {
    m_width = std::exchange(other.m_width, 0);
    m_height = std::exchange(other.m_height, 0);
    m_pixels = std::move(other.m_pixels);
    other.m_pixels.clear();
  }
  return *this;
}

void Image::resize(unsigned width, unsigned height) {
  m_pixels.resize(pixelCount(width, height));
  m_width = width;
  m_height = height;
  clear();
}

void Image::clear() {
  store(m_pixels.data(), m_pixels.size(), {255, 255, 255, 255});
}

void Image::fillSpan(unsigned x0, unsigned x1, unsigned y, const rgba8& c) {
  checkColumn(x0);
  checkRow(y);
  checkColumn(x1);
  if (x1 < x0) return;
  store(&m_pixels[x0 + y * m_width], x1 - x0 + 1, c);
}

void Image::save(const filesystem::path& path) const {
  // Wraps the pixels without copying; QImage only reads them here.
  const QImage image(reinterpret_cast<const uchar*>(m_pixels.data()),
                     int(m_width), int(m_height), int(4 * m_width),
                     QImage::Format_RGBA8888);
  if (!image.save(qtPath(path), "PNG"))
    throw std::runtime_error("unable to save " +
                             path.str(filesystem::native_path));
}

Image Image::load(const filesystem::path& path) {
  QImage loaded;
  if (!loaded.load(qtPath(path), "PNG"))
    throw std::runtime_error("unable to load " +
                             path.str(filesystem::native_path));
  loaded = loaded.convertToFormat(QImage::Format_RGBA8888);

  Image image(unsigned(loaded.width()), unsigned(loaded.height()));
  for (unsigned y = 0; y < image.height(); ++y) {
    const auto* row =
        reinterpret_cast<const rgba8*>(loaded.constScanLine(int(y)));
    for (unsigned x = 0; x < image.width(); ++x) image.put(x, y, row[x]);
  }
  return image;
}
