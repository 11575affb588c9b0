#pragma once

// The chunk structure of a PNG file, checked from the format's own length
// fields before any decoder sees the file. A decoder allocates what a
// chunk header claims, so a file of a few bytes could make it reserve
// gigabytes; these checks bound everything a file can make the loader
// read or allocate by the image size its header declares.
//
// Only the chunks that make the pixels reach the decoder: the critical
// ones and the transparency table. Text, compressed text, colour profiles
// and other metadata are skipped unread, since a compressed chunk of a few
// kilobytes inflates to megabytes and an image here is only its pixels.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace pngchunks {

// Ancillary chunks (text, colour profiles, metadata) together may hold at
// most this many stored bytes. None of them is ever inflated, so nothing
// they hold decompressed counts.
constexpr std::uint64_t ANCILLARY_LIMIT = std::uint64_t(8) << 20;

// Reads `count` bytes at `offset` into `out`; false when it cannot.
using Read = std::function<bool(std::uint64_t offset, unsigned char* out,
                                std::size_t count)>;

// The PNG a decoder is given of a file, or why the file is refused.
struct Pixels {
  // The signature, then the critical chunks and the transparency table in
  // the file's order up to IEND; empty when the file is refused.
  std::string png;
  // Which limit a refused file is over ("more than 8388608 bytes of text
  // and metadata"); "" when it is not refused or is no PNG or a broken one.
  std::string refusal;
};

// Walks the chunks of a file of `size` bytes, reading the signature, the
// chunk headers and the chunks it keeps. Refused: no PNG signature, a
// first chunk that is not a valid IHDR, more than `pixelLimit` pixels, a
// chunk longer than what is left of the file, more ancillary data than
// ANCILLARY_LIMIT, more critical chunk data (with the 12-byte frame of
// every chunk) than twice what the pixels take uncompressed plus 64 KiB,
// or no IEND.
Pixels pixelChunks(std::uint64_t size, const Read& read,
                   std::uint64_t pixelLimit);

}  // namespace pngchunks
