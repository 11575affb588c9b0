#include "common/image.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>
#include <QString>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

#include "external/filesystem/path.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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

// Stores c into count pixels with the fastest stores the processor has.
// Where wchar_t is 32 bits wide, a pixel is one wchar_t to the C library,
// whose wmemset picks its widest vector stores at run time (glibc: AVX2,
// AVX-512 or rep stos, by processor and length); a loop compiled here could
// only use what every x86-64 processor has. Elsewhere, a loop the compiler
// vectorises: the colour goes in as one 32-bit word, which it broadcasts
// into a vector register.
void store(rgba8* pixels, std::size_t count, const rgba8& c) {
  std::uint32_t word;
  std::memcpy(&word, &c, sizeof word);
  if constexpr (sizeof(wchar_t) == sizeof word) {
    std::wmemset(reinterpret_cast<wchar_t*>(pixels), wchar_t(word), count);
  } else {
    auto* bytes = reinterpret_cast<unsigned char*>(pixels);
    for (std::size_t i = 0; i < count; ++i)
      std::memcpy(bytes + i * sizeof word, &word, sizeof word);
  }
}

// A POSIX file name is a byte string: decoding it into a QString would turn
// bytes that are not UTF-8 into replacement characters and reach a different
// file, so names go to the system unchanged. An embedded NUL would silently
// cut the name short.
bool usableName(const std::string& name) {
  return !name.empty() && name.find('\0') == std::string::npos;
}

// Reading accepts regular files only, so a directory, a FIFO or a device is
// refused instead of blocking or reading without end.
bool openForReading(QFile& file, const std::string& name) {
  if (!usableName(name)) return false;
#if defined(_WIN32)
  file.setFileName(QString::fromUtf8(name.c_str()));
  return QFileInfo(file).isFile() && file.open(QIODevice::ReadOnly);
#else
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat status;
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
      !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return false;
  }
  return true;
#endif
}

// Writes the PNG to a new file beside `name` and renames it over `name` only
// once it is complete and on disk: a save that fails half-way (a full disk,
// a file size limit) leaves an earlier file of that name as it was.
bool writeReplacing(const std::string& name, const QImage& image) {
  if (!usableName(name)) return false;
#if defined(_WIN32)
  QSaveFile file(QString::fromUtf8(name.c_str()));
  return file.open(QIODevice::WriteOnly) && image.save(&file, "PNG") &&
         file.commit();
#else
  static std::atomic<unsigned> serial{0};
  const std::string folder = name.substr(0, name.rfind('/') + 1);
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temporary = folder + ".dotloom-" + std::to_string(::getpid()) + "-" +
                std::to_string(serial++) + ".tmp";
    // Exclusive: never reuses whatever might already have this name.
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;

  bool written;
  {
    QFile file;
    written =
        file.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle) &&
        image.save(&file, "PNG") && file.flush();
  }
  written = written && ::fsync(fd) == 0;
  written = ::close(fd) == 0 && written;
  if (written && ::rename(temporary.c_str(), name.c_str()) == 0) return true;
  ::unlink(temporary.c_str());
  return false;
#endif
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
  const std::string name = path.str(filesystem::native_path);
  // An empty image has no PNG form.
  if (image.isNull() || !writeReplacing(name, image))
    throw std::runtime_error("unable to save " + name);
}

Image Image::load(const filesystem::path& path) {
  const std::string name = path.str(filesystem::native_path);
  const auto failed = [&] {
    return std::runtime_error("unable to load " + name);
  };

  QFile file;
  if (!openForReading(file, name)) throw failed();
  QImageReader reader(&file, "PNG");
  // Content sniffing would hand other formats to other decoders.
  reader.setAutoDetectImageFormat(false);
  // The header alone can claim any size, and the decoder allocates it in
  // full before it reads a single row.
  const QSize size = reader.size();
  if (!size.isValid() ||
      std::uint64_t(size.width()) * std::uint64_t(size.height()) >
          LOAD_PIXEL_LIMIT)
    throw failed();
  QImage loaded = reader.read();
  if (loaded.isNull()) throw failed();
  loaded = std::move(loaded).convertToFormat(QImage::Format_RGBA8888);
  if (loaded.isNull()) throw failed();

  Image image(unsigned(loaded.width()), unsigned(loaded.height()));
  for (unsigned y = 0; y < image.height(); ++y) {
    const auto* row =
        reinterpret_cast<const rgba8*>(loaded.constScanLine(int(y)));
    for (unsigned x = 0; x < image.width(); ++x) image.put(x, y, row[x]);
  }
  return image;
}
