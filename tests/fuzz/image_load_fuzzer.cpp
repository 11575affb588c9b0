// Image::fromPng, the decoder behind Image::load, on arbitrary bytes: it
// returns an image whose pixel buffer holds exactly width x height pixels,
// or throws std::runtime_error "unable to decode PNG". Anything else
// (another exception, a crash, a sanitizer report, a hang, a huge
// allocation) is a finding.

#include <sanitizer/allocator_interface.h>

#include <QtGlobal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "common/image.h"

namespace {

// Inputs beyond this are skipped: real test images are small, and
// deflate's 1:1000 ratio already lets 64 KiB unpack to 64 MiB.
constexpr std::size_t MAX_INPUT = std::size_t(64) << 10;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "image_load_fuzzer: %s\n", what);
  std::abort();
}

// The input with every complete chunk's CRC made right: the decoder refuses
// a damaged critical chunk at once, so without this nearly every mutation
// would end at the checksum instead of reaching the code behind it.
std::string withValidChecksums(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  const auto word = [&](std::size_t at) {
    return std::uint32_t(std::uint8_t(bytes[at])) << 24 |
           std::uint32_t(std::uint8_t(bytes[at + 1])) << 16 |
           std::uint32_t(std::uint8_t(bytes[at + 2])) << 8 |
           std::uint32_t(std::uint8_t(bytes[at + 3]));
  };
  for (std::size_t at = 8; at + 12 <= bytes.size();) {
    const std::uint64_t length = word(at);
    if (length > bytes.size() - at - 12) break;
    std::uint32_t crc = 0xffffffffu;
    for (std::size_t i = at + 4; i < at + 8 + length; ++i) {
      crc ^= std::uint8_t(bytes[i]);
      for (int bit = 0; bit < 8; ++bit)
        crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    crc = ~crc;
    for (int k = 0; k < 4; ++k)
      bytes[at + 8 + length + k] = char(crc >> (24 - 8 * k));
    at += 12 + length;
  }
  return bytes;
}

void checkPixelBuffer(const Image& image) {
  const std::uint64_t count = std::uint64_t(image.width()) * image.height();
  if (count == 0) fail("load returned an empty image");
  // Reading every pixel lets AddressSanitizer catch a short buffer.
  unsigned sum = 0;
  for (std::uint64_t i = 0; i < count; ++i) sum += image.data()[i].a;
  asm volatile("" : : "r"(sum));
  // The allocator knows the buffer's size. (Whether the byte past it is
  // poisoned it does not say for certain: after the last block of a
  // region, the next one may be memory of its own.)
  if (__sanitizer_get_allocated_size(image.data()) != count * sizeof(rgba8))
    fail("the pixel buffer is not width x height pixels");
}

void checkLoad(const std::string& bytes) {
  try {
    checkPixelBuffer(Image::fromPng(bytes));
  } catch (const std::runtime_error& e) {
    if (std::string(e.what()) != "unable to decode PNG") fail(e.what());
  }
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
  // The bytes as they are, then with their checksums repaired.
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  checkLoad(bytes);
  const std::string repaired = withValidChecksums(data, size);
  if (repaired != bytes) checkLoad(repaired);
  return 0;
}
