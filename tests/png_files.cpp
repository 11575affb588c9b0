#include "tests/png_files.h"

#include <QByteArray>
#include <functional>

namespace png {
namespace {

// The cast keeps the low byte of each shift, highest byte first: 258 becomes 0, 0, 1, 2.
void appendBigEndian(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += char(value >> shift);
}

// The CRC that PNG chunks carry, computed bit by bit with the reflected polynomial, so bits leave
// at the low end.
std::uint32_t crc32(const std::string& bytes) {
  std::uint32_t crc = 0xffffffffu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    // The subtraction gives all ones when the low bit is set and zero otherwise, so the polynomial
    // is applied only for a set bit, without a branch.
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// The bytes of one pixel in the file's sample layout.
using Encode = std::function<std::string(unsigned x, unsigned y)>;

// Unfiltered scan lines, or the seven Adam7 passes one after another.
std::string scanlines(unsigned width, unsigned height, bool interlaced,
                      const Encode& encode) {
  struct Pass {
    unsigned x0, y0, dx, dy;
  };
  // Start and step of each pass. At 11 x 9 the first pass takes x 0 and 8 in rows 0 and 8: two
  // rows of two pixels. Together the seven passes visit each pixel once.
  const std::vector<Pass> passes =
      interlaced ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8},
                                     {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2},
                                     {0, 1, 1, 2}}
                 : std::vector<Pass>{{0, 0, 1, 1}};
  std::string raw;
  for (const Pass& pass : passes) {
    // Without this, an image one pixel wide would get filter bytes for rows that hold no pixels. A
    // pass that starts below the image needs no such check, as its row loop never runs.
    if (pass.x0 >= width) continue;  // an empty pass has no rows at all
    for (unsigned y = pass.y0; y < height; y += pass.dy) {
      raw += '\0';  // filter type None
      for (unsigned x = pass.x0; x < width; x += pass.dx) raw += encode(x, y);
    }
  }
  return raw;
}

// Wraps modulo 256: ramp(2, 1, 3) is 74 + 91 + 159 = 324, stored as 68. A different salt per
// channel makes swapped channels visible.
std::uint8_t ramp(unsigned x, unsigned y, unsigned salt) {
  return std::uint8_t(x * 37 + y * 91 + salt * 53);
}

Sample make(std::string name, unsigned width, unsigned height,
            std::uint8_t depth, std::uint8_t colorType, bool interlaced,
            const std::function<rgba8(unsigned, unsigned)>& pixel,
            const Encode& encode, const std::string& extra = "") {
  Image expected(width, height);
  for (unsigned y = 0; y < height; ++y)
    for (unsigned x = 0; x < width; ++x) expected.put(x, y, pixel(x, y));
  // The header and scanlines() must get the same interlaced flag, or the rows would be read in the
  // wrong order.
  const std::string ihdr = header(width, height, depth, colorType, interlaced);
  return {std::move(name),
          file(ihdr, scanlines(width, height, interlaced, encode), extra),
          std::move(expected)};
}

std::string bytes(std::initializer_list<std::uint8_t> values) {
  return std::string(values.begin(), values.end());
}

// 16-bit samples whose two bytes are equal convert to exactly that byte.
std::string wide(std::initializer_list<std::uint8_t> values) {
  std::string out;
  // 18 becomes 0x1212, which is 18 * 257, so both dropping the low byte and scaling by 255/65535
  // give 18 again.
  for (std::uint8_t v : values) out += bytes({v, v});
  return out;
}

}  // namespace

std::string zlib(const std::string& raw) {
  // qCompress prefixes the zlib stream with its own 4-byte length.
  const QByteArray compressed =
      qCompress(reinterpret_cast<const uchar*>(raw.data()), int(raw.size()), 9);
  return std::string(compressed.constData() + 4, compressed.size() - 4);
}

// The length counts the data alone, while the CRC covers type and data. Empty data is valid, as in
// IEND.
std::string chunk(const std::string& type, const std::string& data) {
  std::string out;
  appendBigEndian(out, std::uint32_t(data.size()));
  const std::string body = type + data;
  out += body;
  appendBigEndian(out, crc32(body));
  return out;
}

std::string header(std::uint32_t width, std::uint32_t height,
                   std::uint8_t depth, std::uint8_t colorType,
                   bool interlaced) {
  std::string data;
  appendBigEndian(data, width);
  appendBigEndian(data, height);
  // The two zeros are the compression and filter methods, the only ones PNG defines; the last byte
  // is 1 for Adam7.
  data += bytes({depth, colorType, 0, 0, std::uint8_t(interlaced)});
  return chunk("IHDR", data);
}

std::string file(const std::string& ihdr, const std::string& raw,
                 const std::string& extra) {
  // `extra` goes before IDAT because a palette and its transparency must precede the image data.
  return "\x89PNG\r\n\x1a\n" + ihdr + extra + chunk("IDAT", zlib(raw)) +
         chunk("IEND", "");
}

std::vector<Sample> samples() {
  const auto grey = [](unsigned x, unsigned y) { return ramp(x, y, 0); };
  const auto rgba = [](unsigned x, unsigned y) {
    // Setting the low bit keeps alpha at 1 or more, so no pixel from this function is fully
    // transparent.
    return rgba8{ramp(x, y, 1), ramp(x, y, 2), ramp(x, y, 3),
                 std::uint8_t(ramp(x, y, 4) | 1)};
  };
  // Four palette entries, the last two partly transparent.
  const rgba8 palette[] = {
      {255, 0, 0, 255}, {0, 128, 255, 255}, {10, 20, 30, 128}, {0, 0, 0, 0}};
  std::string plte, trns;
  for (const rgba8& c : palette) {
    // Entry i takes bytes 3i to 3i + 2 of PLTE and byte i of tRNS, so both must be filled in the
    // same order.
    plte += bytes({c.r, c.g, c.b});
    trns += char(c.a);
  }
  // Stays within the four entries: pixel (3, 2) gives 7 % 4 = 3, the fully transparent one.
  const auto index = [](unsigned x, unsigned y) { return (x + 2 * y) % 4; };
  const auto opaqueGrey = [&](unsigned x, unsigned y) {
    const std::uint8_t v = grey(x, y);
    return rgba8{v, v, v, 255};
  };
  const auto rgbaBytes = [&](unsigned x, unsigned y) {
    const rgba8 c = rgba(x, y);
    return bytes({c.r, c.g, c.b, c.a});
  };

  // The lambdas capture locals by reference. That holds because make() calls them before it
  // returns and a Sample keeps only the results.
  std::vector<Sample> out;
  out.push_back(
      make("grey", 7, 5, 8, 0, false, opaqueGrey,
           [&](unsigned x, unsigned y) { return bytes({grey(x, y)}); }));
  out.push_back(make(
      "grey-alpha", 7, 5, 8, 4, false,
      [&](unsigned x, unsigned y) {
        const std::uint8_t v = grey(x, y);
        return rgba8{v, v, v, rgba(x, y).a};
      },
      [&](unsigned x, unsigned y) {
        return bytes({grey(x, y), rgba(x, y).a});
      }));
  out.push_back(make(
      "indexed", 7, 5, 8, 3, false,
      [&](unsigned x, unsigned y) { return palette[index(x, y)]; },
      [&](unsigned x, unsigned y) {
        return bytes({std::uint8_t(index(x, y))});
      },
      chunk("PLTE", plte) + chunk("tRNS", trns)));
  out.push_back(make(
      "rgb", 7, 5, 8, 2, false,
      [&](unsigned x, unsigned y) {
        const rgba8 c = rgba(x, y);
        // The file stores no alpha here, so the loader must supply 255.
        return rgba8{c.r, c.g, c.b, 255};
      },
      [&](unsigned x, unsigned y) {
        const rgba8 c = rgba(x, y);
        return bytes({c.r, c.g, c.b});
      }));
  out.push_back(make("rgba", 7, 5, 8, 6, false, rgba, rgbaBytes));
  out.push_back(
      make("grey16", 7, 5, 16, 0, false, opaqueGrey,
           [&](unsigned x, unsigned y) { return wide({grey(x, y)}); }));
  out.push_back(
      make("rgba16", 7, 5, 16, 6, false, rgba, [&](unsigned x, unsigned y) {
        const rgba8 c = rgba(x, y);
        return wide({c.r, c.g, c.b, c.a});
      }));
  // Both sides exceed 8 and neither is a multiple of it, so the passes also cover incomplete 8 x 8
  // blocks.
  out.push_back(make("interlaced", 11, 9, 8, 6, true, rgba, rgbaBytes));
  out.push_back(make(
      "one-pixel", 1, 1, 8, 2, false,
      [](unsigned, unsigned) {
        return rgba8{12, 34, 56, 255};
      },
      [](unsigned, unsigned) {
        return bytes({12, 34, 56});
      }));
  return out;
}

}  // namespace png
