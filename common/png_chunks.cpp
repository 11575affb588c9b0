#include "common/png_chunks.h"

#include <cstring>
#include <utility>

namespace pngchunks {
namespace {

const unsigned char SIGNATURE[8] = {0x89, 'P',  'N',  'G',
                                    '\r', '\n', 0x1a, '\n'};
// The length, the type and the CRC around each chunk's data.
constexpr std::uint64_t CHUNK_FRAME = 12;
// The format's own limit on a chunk length.
constexpr std::uint64_t MAX_CHUNK = 0x7fffffff;

std::uint32_t bigEndian(const unsigned char* bytes) {
  return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 |
         std::uint32_t(bytes[2]) << 8 | std::uint32_t(bytes[3]);
}

bool isLetter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Bits per pixel of a valid depth and colour type, else 0.
unsigned bitsPerPixel(unsigned depth, unsigned colorType) {
  const bool low = depth == 1 || depth == 2 || depth == 4;
  switch (colorType) {
    case 0:  // grey
      return low || depth == 8 || depth == 16 ? depth : 0;
    case 3:  // indexed
      return low || depth == 8 ? depth : 0;
    case 2:  // RGB
      return depth == 8 || depth == 16 ? 3 * depth : 0;
    case 4:  // grey and alpha
      return depth == 8 || depth == 16 ? 2 * depth : 0;
    case 6:  // RGBA
      return depth == 8 || depth == 16 ? 4 * depth : 0;
    default:
      return 0;
  }
}

// The most image data a file of these pixels can sensibly hold: twice the
// filtered rows (an interlaced image has up to seven passes of rows, each
// with a filter byte and rounded up to whole bytes), plus 64 KiB; 0 for a
// header that no image is made from, with `refusal` set when it is only
// over the pixel limit.
std::uint64_t imageDataLimit(const unsigned char ihdr[13],
                             std::uint64_t pixelLimit, std::string& refusal) {
  const std::uint64_t width = bigEndian(ihdr), height = bigEndian(ihdr + 4);
  const unsigned bits = bitsPerPixel(ihdr[8], ihdr[9]);
  if (width == 0 || height == 0 || width > MAX_CHUNK || height > MAX_CHUNK ||
      bits == 0 || ihdr[12] > 1) {
    return 0;
  }
  if (width * height > pixelLimit) {
    refusal = std::to_string(width) + " x " + std::to_string(height) +
              " pixels, more than " + std::to_string(pixelLimit);
    return 0;
  }
  const std::uint64_t rows =
      height * (1 + (width * bits + 7) / 8) + (ihdr[12] ? 14 * height : 0);
  return 2 * rows + (std::uint64_t(64) << 10);
}

// The transparency table of a palette has at most 256 entries; a longer
// one is no table the decoder uses.
constexpr std::uint64_t MAX_TRANSPARENCY = 256;

// A file that is no PNG, or a broken one, is refused without a reason:
// only a limit is worth naming.
Pixels refused(std::string why = "") { return {"", std::move(why)}; }

}  // namespace

Pixels pixelChunks(std::uint64_t size, const Read& read,
                   std::uint64_t pixelLimit) {
  unsigned char bytes[8];
  if (size < sizeof SIGNATURE || !read(0, bytes, sizeof bytes) ||
      std::memcmp(bytes, SIGNATURE, sizeof SIGNATURE) != 0)
    return refused();

  Pixels kept{
      std::string(reinterpret_cast<const char*>(SIGNATURE), sizeof SIGNATURE),
      ""};
  std::uint64_t at = sizeof SIGNATURE;
  std::uint64_t ancillary = 0, image = 0, imageLimit = 0;
  while (size - at >= CHUNK_FRAME) {
    if (!read(at, bytes, 8)) return refused();
    const std::uint64_t length = bigEndian(bytes);
    const unsigned char* type = bytes + 4;
    if (length > MAX_CHUNK || length > size - at - CHUNK_FRAME)
      return refused();
    for (int i = 0; i < 4; ++i)
      if (!isLetter(type[i])) return refused();

    const bool first = at == sizeof SIGNATURE;
    const bool ihdr = std::memcmp(type, "IHDR", 4) == 0;
    if (first != ihdr) return refused();
    if (ihdr) {
      unsigned char header[13];
      if (length != sizeof header || !read(at + 8, header, sizeof header))
        return refused();
      imageLimit = imageDataLimit(header, pixelLimit, kept.refusal);
      if (imageLimit == 0) return refused(std::move(kept.refusal));
    }

    // Bit 5 of the first letter (lower case) marks an ancillary chunk.
    // Every chunk's frame counts as image data, so that a file cannot
    // grow without bound from empty chunks.
    const bool isAncillary = type[0] & 0x20;
    image += CHUNK_FRAME;
    (isAncillary ? ancillary : image) += length;
    if (ancillary > ANCILLARY_LIMIT)
      return refused("more than " + std::to_string(ANCILLARY_LIMIT) +
                     " bytes of text and metadata");
    if (image > imageLimit)
      return refused("more pixel data than " + std::to_string(imageLimit) +
                     " bytes, what its size can hold");

    const bool transparency = std::memcmp(type, "tRNS", 4) == 0;
    if (!isAncillary || (transparency && length <= MAX_TRANSPARENCY)) {
      const std::size_t start = kept.png.size();
      kept.png.resize(start + CHUNK_FRAME + length);
      if (!read(at, reinterpret_cast<unsigned char*>(&kept.png[start]),
                CHUNK_FRAME + length))
        return refused();
    }
    at += CHUNK_FRAME + length;
    if (std::memcmp(type, "IEND", 4) == 0) return kept;
  }
  return refused();
}

}  // namespace pngchunks
