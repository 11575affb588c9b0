#include "tools/check/drawing.h"

#include <algorithm>

#include "common/rasterizer2d.h"
#include "common/record/write_record.h"
#include "tools/check/guard.h"

namespace check {

void drawWithRasterizer(Image& image, const Call& call) {
  Rasterizer2D rast(image);
  rast.color(0, 0, 0);
  primitive(call.shape).draw(rast, call.args.data());
}

Size imageFor(const Case& c) {
  int x = 0, y = 0;
  for (const Call& call : c.calls) {
    const Box box = primitive(call.shape).bounds(call.args.data());
    x = std::max(x, box.x1);
    y = std::max(y, box.y1);
  }
  return {x + 1 + MARGIN, y + 1 + MARGIN};
}

Counts drawCounted(const Case& c, const Draw& draw, std::string& failure) {
  const Size size = imageFor(c);
  Image image = guard::image(unsigned(size.width), unsigned(size.height));
  Counts counts(size.width, size.height);
  for (const Call& call : c.calls) {
    // A record of its own for each call, started without clearing the
    // image, so that its limit applies to one call and the calls before
    // stay on the picture.
    WriteRecord record(image);
    record.cleared(image);
    {
      // The inner block ends the recording before the record is read.
      const Rasterizer2D::Recording recording(record);
      draw(image, call);
    }
    if (!record.complete()) {
      failure = "too many writes to judge: " + describe(call) +
                " made more than the record holds (" +
                std::to_string(WriteRecord::MAX_WRITES) + " entries)";
      return counts;
    }
    for (const WriteRecord::Write& w : record.writes())
      record.forEachRow(w, [&](unsigned x0, unsigned x1, unsigned y) {
        // Both ends of the span belong to it, so x0 == x1 is one pixel.
        for (unsigned x = x0; x <= x1; ++x) counts.add(int(x), int(y));
      });
  }
  failure = guard::touched(image);
  if (!failure.empty()) return counts;
  const rgba8* pixel = image.data();
  for (int y = 0; y < size.height; ++y)
    for (int x = 0; x < size.width; ++x, ++pixel)
      if (pixel->r != 255 || pixel->g != 255 || pixel->b != 255 ||
          pixel->a != 255)
        counts.atLeastOnce(x, y);
  return counts;
}

Summary drawAndJudge(const Case& c, const Draw& draw) {
  std::string failure;
  const Counts counts = drawCounted(c, draw, failure);
  if (!failure.empty()) return unjudged(c, failure);
  return summarize(c, judge(c, counts));
}

namespace {

// Failures are one line of a message; longer ones are no drawing's.
constexpr std::size_t MAX_FAILURE = 4096;

}  // namespace

void putNumber(std::string& out, std::uint64_t n) {
  do {
    out += char((n & 0x7f) | (n > 0x7f ? 0x80 : 0));
    n >>= 7;
  } while (n);
}

bool takeNumber(const std::string& in, std::size_t& at, std::uint64_t most,
                std::uint64_t& n) {
  n = 0;
  for (int shift = 0; shift < 64 && at < in.size(); shift += 7) {
    const auto byte = static_cast<unsigned char>(in[at++]);
    n |= std::uint64_t(byte & 0x7f) << shift;
    if (!(byte & 0x80)) return n <= most;
  }
  return false;
}

// The size, the failure, then the counts row 0 first as runs: a count and
// how many pixels in a row have it.
std::string encodeDrawing(const Counts& counts, const std::string& failure) {
  std::string out;
  putNumber(out, std::uint64_t(counts.width()));
  putNumber(out, std::uint64_t(counts.height()));
  putNumber(out, failure.size());
  out += failure;
  std::uint8_t value = 0;
  std::uint64_t run = 0;
  for (int y = 0; y < counts.height(); ++y)
    for (int x = 0; x < counts.width(); ++x) {
      if (run && counts(x, y) != value) {
        out += char(value);
        putNumber(out, run);
        run = 0;
      }
      value = counts(x, y);
      ++run;
    }
  if (run) {
    out += char(value);
    putNumber(out, run);
  }
  return out;
}

bool decodeDrawing(const std::string& in, const Case& c, Counts& counts,
                   std::string& failure) {
  const Size size = imageFor(c);
  std::size_t at = 0;
  std::uint64_t width, height, length;
  if (!takeNumber(in, at, std::uint64_t(size.width), width) ||
      !takeNumber(in, at, std::uint64_t(size.height), height) ||
      int(width) != size.width || int(height) != size.height ||
      !takeNumber(in, at, MAX_FAILURE, length) || in.size() - at < length)
    return false;
  failure = in.substr(at, std::size_t(length));
  at += std::size_t(length);
  counts = Counts(size.width, size.height);
  const std::uint64_t pixels = width * height;
  std::uint64_t done = 0;
  while (at < in.size()) {
    const auto value = static_cast<std::uint8_t>(in[at++]);
    std::uint64_t run;
    if (!takeNumber(in, at, pixels - done, run) || run == 0) return false;
    for (std::uint64_t i = 0; i < run; ++i, ++done)
      counts.set(int(done % width), int(done / width), value);
  }
  return done == pixels;
}

std::size_t maxDrawing(const Case& c) {
  const Size size = imageFor(c);
  // A run of one pixel each, at most two bytes of number apiece.
  return std::size_t(size.width) * std::size_t(size.height) * 3 + 32 +
         MAX_FAILURE;
}

}  // namespace check
