#include "common/image.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

#include "common/png_chunks.h"
#include "external/filesystem/path.h"
#include "platform/failure.h"
#include "platform/file_read.h"
#include "platform/file_write.h"

namespace {

// Files of this tree are named from its root ("common/image.h"), so a
// report reads the same wherever the tree was built.
const char* fromTreeRoot(const char* file) {
  static const std::string self = __FILE__;
  static const std::string tail = "common/image.cpp";
  const bool absolute =
      self.size() > tail.size() &&
      self.compare(self.size() - tail.size(), tail.size(), tail) == 0;
  const std::size_t root = absolute ? self.size() - tail.size() : 0;
  return std::strncmp(file, self.c_str(), root) == 0 ? file + root : file;
}

}  // namespace

void checkFailed(const char* expression, const char* file, unsigned line) {
  std::fprintf(stderr, "%s:%u: check failed: %s\n", fromTreeRoot(file), line,
               expression);
  std::fflush(stderr);
  std::abort();
}

void checkFailed(const char* expression, const char* file, unsigned line,
                 const std::string& values) {
  std::fprintf(stderr, "%s:%u: check failed: %s (%s)\n", fromTreeRoot(file),
               line, expression, values.c_str());
  std::fflush(stderr);
  std::abort();
}

namespace {

// A coordinate as given; one that a negative int wrapped to also shows
// that int, the value the caller most likely computed.
std::string coordinate(unsigned value) {
  std::string text = std::to_string(value);
  if (value > unsigned(std::numeric_limits<int>::max()))
    text += " (" +
            std::to_string(std::int64_t(value) - (std::int64_t(1) << 32)) + ")";
  return text;
}

}  // namespace

void Image::checkSpan(unsigned x0, unsigned x1, unsigned y) const {
  checkColumn(x0, x0, x1, y);
  checkRow(y, x0, x1);
  checkColumn(x1, x0, x1, y);
}

void Image::accessFailed(const char* expression, const char* file,
                         unsigned line, unsigned x0, unsigned x1, unsigned y,
                         unsigned width, unsigned height) {
  const std::string size =
      "image " + std::to_string(width) + " x " + std::to_string(height);
  checkFailed(expression, file, line,
              x0 == x1
                  ? "x " + coordinate(x0) + ", y " + coordinate(y) + ", " + size
                  : "x0 " + coordinate(x0) + ", x1 " + coordinate(x1) + ", y " +
                        coordinate(y) + ", " + size);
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

// A POSIX file name is a byte string: decoding it into a QString would turn
// bytes that are not UTF-8 into replacement characters and reach a different
// file, so names go to the system unchanged. An embedded NUL would silently
// cut the name short.
bool usableName(const std::string& name) {
  return !name.empty() && name.find('\0') == std::string::npos;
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
  storePixels(m_pixels.data(), m_pixels.size(), {255, 255, 255, 255});
}

std::string Image::toPng() const {
  // Wraps the pixels without copying; QImage only reads them here.
  const QImage image(reinterpret_cast<const uchar*>(m_pixels.data()),
                     int(m_width), int(m_height), int(4 * m_width),
                     QImage::Format_RGBA8888);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  // An empty image has no PNG form.
  if (image.isNull() || !buffer.open(QIODevice::WriteOnly) ||
      !image.save(&buffer, "PNG"))
    throw std::runtime_error("unable to encode PNG");
  return std::string(bytes.constData(), std::size_t(bytes.size()));
}

namespace {

// Decodes the chunks pixelChunks kept; an empty image when the decoder
// refuses them.
Image decoded(const std::string& png) {
  if (png.empty() || png.size() > std::size_t(std::numeric_limits<int>::max()))
    return Image();
  // Read in place, without copying the bytes.
  QByteArray data = QByteArray::fromRawData(png.data(), int(png.size()));
  QBuffer buffer(&data);
  if (!buffer.open(QIODevice::ReadOnly)) return Image();
  QImageReader reader(&buffer, "PNG");
  // Content sniffing would hand other formats to other decoders.
  reader.setAutoDetectImageFormat(false);
  QImage loaded = reader.read();
  if (loaded.isNull()) return Image();
  loaded = std::move(loaded).convertToFormat(QImage::Format_RGBA8888);
  if (loaded.isNull()) return Image();

  Image image(unsigned(loaded.width()), unsigned(loaded.height()));
  for (unsigned y = 0; y < image.height(); ++y) {
    const auto* row =
        reinterpret_cast<const rgba8*>(loaded.constScanLine(int(y)));
    for (unsigned x = 0; x < image.width(); ++x) image.put(x, y, row[x]);
  }
  return image;
}

}  // namespace

Image Image::fromPng(const std::string& bytes) {
  const pngchunks::Pixels kept = pngchunks::pixelChunks(
      bytes.size(),
      [&](std::uint64_t offset, unsigned char* out, std::size_t count) {
        if (offset > bytes.size() || count > bytes.size() - offset)
          return false;
        std::memcpy(out, bytes.data() + offset, count);
        return true;
      },
      LOAD_PIXEL_LIMIT);
  Image image = decoded(kept.png);
  if (image.width() == 0) throw std::runtime_error("unable to decode PNG");
  return image;
}

void Image::save(const filesystem::path& path) const {
  const std::string name = path.str(filesystem::native_path);
  const auto failed = [&] {
    return std::runtime_error("unable to save " + name);
  };
  if (!usableName(name)) throw failed();
  std::string png;
  try {
    png = toPng();
  } catch (const std::runtime_error&) {
    throw failed();
  }
  // The system's reason, as the layer below gives it.
  if (!platform::replaceFile(name, png))
    throw std::runtime_error("unable to save " + name + ": " +
                             platform::lastFailure());
}

Image Image::load(const filesystem::path& path) {
  const std::string name = path.str(filesystem::native_path);
  const auto failed = [&] {
    return std::runtime_error("unable to load " + name);
  };
  if (!usableName(name)) throw failed();
  // Regular files only, so a directory, a FIFO or a device is refused
  // instead of blocking or reading without end.
  const platform::ReadOnlyFile file(name);
  if (!file.ok()) throw failed();
  // The chunks are checked on the file itself, so that nothing they claim
  // is read into memory before it has passed, and what is not needed for
  // the pixels is never read; reading stops after IEND.
  const pngchunks::Pixels kept = pngchunks::pixelChunks(
      file.size(),
      [&file](std::uint64_t offset, unsigned char* out, std::size_t count) {
        return file.read(offset, out, count);
      },
      LOAD_PIXEL_LIMIT);
  if (!kept.refusal.empty())
    throw std::runtime_error("unable to load " + name + ": " + kept.refusal);
  if (kept.png.empty()) throw failed();
  Image image = decoded(kept.png);
  if (image.width() == 0) throw failed();
  return image;
}
