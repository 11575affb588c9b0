#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/image.h"

// The pixel writes a rasterizer made into one image since its last clear,
// each with the primitive call that made it, in order. A span of a row is
// one write, as the rasterizer stores it. Rasterizer2D::Recording makes the
// rasterizer report to one.
class WriteRecord {
 public:
  static constexpr std::size_t MAX_ARGS = 6;

  struct Call {
    const char* name;  // a string literal: "line"
    int args[MAX_ARGS];
    std::uint8_t argCount;
    rgba8 color;
    // Index of the call's first write; its writes run up to the next
    // call's first.
    std::uint32_t firstWrite;
  };

  // Pixels x0 ... x1 of row y, both included; x0 == x1 for a single pixel.
  struct Write {
    std::uint32_t x0, x1, y;
  };

  // 48 MiB of writes and 24 MiB of calls at the most: Many Triangles on a
  // 3840 x 2160 window makes about 2.7 million spans, Special there 518400
  // calls.
  static constexpr std::size_t MAX_WRITES = std::size_t(1) << 22;
  static constexpr std::size_t MAX_CALLS = std::size_t(1) << 19;

  // Records the writes into `target` after its next clear.
  explicit WriteRecord(const Image& target) : m_target(&target) {}

  // What the rasterizer reports. Everything concerning another image than
  // the target, and every write before the first clear, is ignored.
  void cleared(const Image& image);
  void call(const Image& image, const char* name,
            std::initializer_list<int> args, const rgba8& color);
  // A write in another colour than its call's, or before any call, comes
  // from code that named no call: it goes under a new call "unnamed()", so
  // that every write keeps its colour.
  void write(const Image& image, unsigned x0, unsigned x1, unsigned y,
             const rgba8& color);

  // Whether the target was cleared since the record was made.
  bool started() const { return m_started; }
  // False when writes were left out: the limits above were reached, or a
  // write fell outside the size the image had when it was cleared.
  bool complete() const { return m_complete; }

  // The target's size at its clear.
  unsigned width() const { return m_width; }
  unsigned height() const { return m_height; }

  const std::vector<Write>& writes() const { return m_writes; }
  const std::vector<Call>& calls() const { return m_calls; }
  // The call that made write `index`.
  std::size_t callOf(std::size_t index) const;
  // One past the call's last write.
  std::size_t endOf(std::size_t call) const;
  // Pixels written, counting each pixel of a span.
  std::uint64_t pixelWrites() const { return m_pixelWrites; }

  // The call as written in code: "line(106, 76, 166, 86)".
  static std::string text(const Call& call);

 private:
  bool recording(const Image& image) const {
    return m_started && m_complete && &image == m_target;
  }

  const Image* m_target;
  bool m_started = false;
  bool m_complete = true;
  unsigned m_width = 0, m_height = 0;
  std::vector<Call> m_calls;
  std::vector<Write> m_writes;
  std::uint64_t m_pixelWrites = 0;
};
