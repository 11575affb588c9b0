#pragma once

// The chunk structure of a PNG file, checked from the format's own length
// fields before any decoder sees the file. A decoder allocates what a
// chunk header claims, so a file of a few bytes could make it reserve
// gigabytes; these checks bound everything a file can make the loader
// read or allocate by the image size its header declares.

#include <cstddef>
#include <cstdint>
#include <functional>

namespace pngchunks {

// Ancillary chunks (text, colour profiles, metadata) together may hold at
// most this much data.
constexpr std::uint64_t ANCILLARY_LIMIT = std::uint64_t(8) << 20;

// Reads `count` bytes at `offset` into `out`; false when it cannot.
using Read = std::function<bool(std::uint64_t offset, unsigned char* out,
                                std::size_t count)>;

// Walks the chunks of a file of `size` bytes, reading only the signature,
// the chunk headers and the image header. Returns the length of the PNG
// (the signature up to the end of IEND), or 0 when the file is refused:
// no PNG signature, a first chunk that is not a valid IHDR, more than
// `pixelLimit` pixels, a chunk longer than what is left of the file, more
// ancillary data than ANCILLARY_LIMIT, more critical chunk data (with the
// 12-byte frame of every chunk) than twice what the pixels take
// uncompressed plus 64 KiB, or no IEND.
std::uint64_t checkedLength(std::uint64_t size, const Read& read,
                            std::uint64_t pixelLimit);

}  // namespace pngchunks
