#pragma once

#include <cstddef>
#include <cstdint>

#include "common/image.h"

// The pixels a recording rasterizer plots, in order, until the record takes
// them in: a buffer the record keeps (WriteRecord::plotted), so that a
// pixel costs one store and two comparisons, and the record folds the
// pixels into its entries a buffer at a time: when it is full, when the
// colour changes, before a span or another call, and when the call ends.
// Code that reports to a record itself may hand it logs of its own.
struct PixelLog {
  static constexpr std::size_t SIZE = 1024;

  // An empty log into buffer[0 ... SIZE), of pixels in `color` that follow
  // the record's first `calls` calls.
  PixelLog(std::uint64_t* buffer, const rgba8& color, std::size_t calls)
      : next(buffer),
        end(buffer + SIZE),
        color(colorWord(color)),
        calls(calls) {}

  void clear() { next = end - SIZE; }

  // Pixel (x, y) as the log keeps it: two pixels next to each other in a
  // row differ by 1, in a column by 1 << 32.
  static std::uint64_t pixel(int x, int y) {
    return std::uint64_t(std::uint32_t(y)) << 32 | std::uint32_t(x);
  }
  const std::uint64_t* begin() const { return end - SIZE; }

  std::uint64_t* next = nullptr;
  std::uint64_t* end = nullptr;
  std::uint32_t color = 0;  // as colorWord() gives it
  std::size_t calls = 0;
};
