#pragma once

// A rasterizer of the tests' own: line, triangle and circle drawn by their
// definitions (common/exercise/rules.h, the first pixel of every tie), a
// rectangle as its box, into an image, and each clear, call and write
// reported to the record in use (Rasterizer2D::activeRecord) through the
// record's own API, named as Rasterizer2D names them. The tests of the
// record, its views, the window and the tools draw with it, so that what
// they see never depends on the exercise's bodies, finished or not.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "common/exercise/rules.h"
#include "common/image.h"
#include "common/rasterizer2d.h"
#include "common/record/pixel_log.h"
#include "common/record/write_record.h"

class DefinitionPen {
 public:
  explicit DefinitionPen(Image& image) : m_image(image) {}

  void clear() {
    m_image.clear();
    if (WriteRecord* record = Rasterizer2D::activeRecord())
      record->cleared(m_image);
  }
  // As Rasterizer2D::color: each channel 255 * value, truncated.
  void color(float r, float g, float b) {
    const auto channel = [](float v) {
      return std::uint8_t(255.0f * std::clamp(v, 0.0f, 1.0f));
    };
    m_color = {channel(r), channel(g), channel(b), 255};
  }

  // Pixel by pixel from (x0, y0) on, as a primitive plots them.
  void line(int x0, int y0, int x1, int y1) {
    name("line", {x0, y0, x1, y1});
    plot(check::expectLine(x0, y0, x1, y1));
  }
  // Row by row from the bottom, each row's pixels side by side one span.
  void triangle(int x0, int y0, int x1, int y1, int x2, int y2) {
    name("triangle", {x0, y0, x1, y1, x2, y2});
    const check::Expectation slots =
        check::expectTriangle(x0, y0, x1, y1, x2, y2);
    for (std::size_t i = 0; i < slots.size();) {
      const check::Point first = slots[i].front();
      std::size_t end = i + 1;
      while (end < slots.size() && slots[end].front().y == first.y &&
             slots[end].front().x == slots[end - 1].front().x + 1)
        ++end;
      write(first.x, slots[end - 1].front().x, first.y);
      i = end;
    }
  }
  // Pixel by pixel, each pixel of the circle once, row by row.
  void circle(int mx, int my, int r) {
    name("circle", {mx, my, r});
    plot(check::expectCircle(mx, my, r));
  }
  // Row by row from the lower corner, each row one span.
  void rectangle(int x0, int y0, int x1, int y1) {
    name("rectangle", {x0, y0, x1, y1});
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    for (int y = y0; y <= y1; ++y) write(x0, x1, y);
  }

 private:
  void name(const char* primitive, std::initializer_list<int> args) {
    if (WriteRecord* record = Rasterizer2D::activeRecord())
      record->call(m_image, primitive, args, m_color);
  }
  // Each slot's first pixel, handed to the record a log at a time as the
  // rasterizer's plot hands them.
  void plot(const check::Expectation& slots) {
    WriteRecord* record = Rasterizer2D::activeRecord();
    std::uint64_t buffer[PixelLog::SIZE];
    PixelLog log;
    for (const check::Slot& slot : slots) {
      const check::Point p = slot.front();
      m_image.put(unsigned(p.x), unsigned(p.y), m_color);
      if (!record) continue;
      if (!log.ready(m_color)) {
        if (log.next) record->write(m_image, log);
        log = PixelLog(buffer, m_color, record->calls().size());
      }
      *log.next++ = PixelLog::pixel(p.x, p.y);
    }
    if (record && log.next) record->write(m_image, log);
  }
  void write(int x0, int x1, int y) {
    m_image.fillSpan(unsigned(x0), unsigned(x1), unsigned(y), m_color);
    if (WriteRecord* record = Rasterizer2D::activeRecord())
      record->write(m_image, unsigned(x0), unsigned(x1), unsigned(y), m_color);
  }

  Image& m_image;
  rgba8 m_color{0, 0, 0, 255};
};
