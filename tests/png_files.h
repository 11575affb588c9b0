#pragma once

// Hand-made PNG files for tests and the fuzz seed corpus: every colour type
// and bit depth the loader must convert, interlacing, and deliberately
// broken files whose header says one thing and whose data another.

#include <cstdint>
#include <string>
#include <vector>

#include "common/image.h"

namespace png {

// The 8-byte signature, the chunks, and nothing else.
std::string chunk(const std::string& type, const std::string& data);
std::string header(std::uint32_t width, std::uint32_t height,
                   std::uint8_t depth, std::uint8_t colorType,
                   bool interlaced = false);
// `raw` as a zlib stream, at the highest compression.
std::string zlib(const std::string& raw);
// Signature, IHDR, `extra` chunks, one IDAT holding `raw` compressed, IEND.
std::string file(const std::string& ihdr, const std::string& raw,
                 const std::string& extra = "");

// A complete file whose pixels are known: `bytes` is the PNG, `expected`
// what loading must give as RGBA.
struct Sample {
  std::string name;
  std::string bytes;
  Image expected;
};

// Grey, grey with alpha, indexed with transparency, RGB, RGBA, 16-bit grey
// and RGBA, Adam7-interlaced RGBA and a 1 x 1 image.
std::vector<Sample> samples();

}  // namespace png
