// Image::load on arbitrary bytes: it returns an image whose pixel buffer
// holds exactly width x height pixels, or throws std::runtime_error
// "unable to load <path>". Anything else (another exception, a crash, a
// sanitizer report, a hang, a huge allocation) is a finding.

#include <sanitizer/asan_interface.h>
#include <stdlib.h>
#include <unistd.h>

#include <QtGlobal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "common/image.h"
#include "external/filesystem/path.h"

namespace {

// Inputs beyond this are skipped: real test images are small, and
// deflate's 1:1000 ratio already lets 64 KiB unpack to 64 MiB.
constexpr std::size_t MAX_INPUT = 64 * 1024;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "image_load_fuzzer: %s\n", what);
  std::abort();
}

std::string scratchFile() {
  static std::string name = [] {
    const char* dir = std::getenv("TMPDIR");
    std::string pattern =
        std::string(dir && *dir ? dir : "/tmp") + "/dotloom-fuzz-XXXXXX.png";
    const int fd = mkstemps(pattern.data(), 4);
    if (fd < 0) fail("cannot create a scratch file");
    close(fd);
    std::atexit([] { std::remove(name.c_str()); });
    return pattern;
  }();
  return name;
}

void writeFile(const std::string& name, const std::uint8_t* data,
               std::size_t size) {
  std::FILE* out = std::fopen(name.c_str(), "wb");
  if (!out || std::fwrite(data, 1, size, out) != size || std::fclose(out))
    fail("cannot write the scratch file");
}

void checkPixelBuffer(const Image& image) {
  const std::uint64_t count = std::uint64_t(image.width()) * image.height();
  if (count == 0) fail("load returned an empty image");
  // Reading every pixel lets AddressSanitizer catch a short buffer; the
  // byte just past the last pixel must be outside it.
  unsigned sum = 0;
  for (std::uint64_t i = 0; i < count; ++i) sum += image.data()[i].a;
  asm volatile("" : : "r"(sum));
  if (!__asan_address_is_poisoned(image.data() + count))
    fail("the pixel buffer is longer than width x height");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The PNG decoder warns about every broken input; printing them would
  // cost more time than decoding.
  qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext&, const QString&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size > MAX_INPUT) return 0;
  const std::string file = scratchFile();
  writeFile(file, data, size);

  filesystem::path path("");
  path.set(file, filesystem::posix_path);
  try {
    checkPixelBuffer(Image::load(path));
  } catch (const std::runtime_error& e) {
    if (std::string(e.what()) != "unable to load " + file) fail(e.what());
  }
  return 0;
}
