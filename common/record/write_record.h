#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "common/image.h"
#include "common/record/pixel_log.h"

// The pixel writes a rasterizer made into one image since its last clear,
// each with the primitive call that made it, in order. A write is a single
// pixel or the span of a row, as the rasterizer stores it; each is one step
// of a replay. Writes of one call that continue each other are kept as one
// entry: single pixels along a row (a run) or up or down a column, and
// spans of the same columns on rows one above the other (a box). The
// pixels a rasterizer plots arrive a log at a time (common/record/pixel_log.h):
// those along rows become runs, so that a primitive filled pixel by pixel
// takes no more room than one filled in spans; the others, as lines and
// circles plot them, one list of up to a log's pixels, in the order
// plotted, so that recording costs little more than a copy of them.
// Rasterizer2D::Recording makes the rasterizer report to one.
class WriteRecord {
 public:
  static constexpr std::size_t MAX_ARGS = 6;

  struct Call {
    const char* name;  // a string literal: "line"
    int args[MAX_ARGS];
    std::uint8_t argCount;
    rgba8 color;
    // Index of the call's first entry in writes(); its entries run up to
    // the next call's first.
    std::uint32_t firstWrite;
    // The writes before the call's first: its first step.
    std::uint64_t firstStep;
  };

  // Pixels written once each, in steps, of three kinds:
  // - a box: every pixel of x0 ... x1 on rows y0 ... y1, each row one
  //   write (a span, or a single pixel when x0 == x1), from y0 on, or from
  //   y1 back when `reverse`;
  // - a run (`run`, y0 == y1): x1 - x0 + 1 single-pixel writes from x0
  //   rightwards, or from x1 leftwards when `reverse`;
  // - a list (`listed` > 0): that many single-pixel writes, anywhere, in
  //   the record's listed pixels from `first` on (its x0 ... y1 are 0).
  // forEachStep and timesWritten below read any of them.
  struct Write {
    std::uint32_t x0, x1, y0, y1;
    std::uint32_t first;
    bool run;
    bool reverse;
    std::uint16_t listed;

    // The writes it stands for.
    std::uint64_t steps() const {
      if (listed > 0) return listed;
      return run ? std::uint64_t(x1 - x0) + 1 : std::uint64_t(y1 - y0) + 1;
    }
    // The pixels it writes.
    std::uint64_t pixels() const {
      if (listed > 0) return listed;
      return (std::uint64_t(x1 - x0) + 1) * (std::uint64_t(y1 - y0) + 1);
    }
  };

  // f(xa, xb, y) for pixels xa ... xb of row y, one call for each piece of
  // steps from ... from + count - 1 of entry w (within its steps()): a
  // run's steps as one piece, a box's rows from y0 down, a list's pixels in
  // the order written.
  template <class F>
  void forEachStep(const Write& w, std::uint64_t from, std::uint64_t count,
                   F f) const {
    const auto k = unsigned(from), n = unsigned(count);
    if (w.listed > 0) {
      const std::uint64_t* pixel = m_listed.data() + w.first + k;
      for (unsigned i = 0; i < n; ++i, ++pixel) {
        const auto x = unsigned(*pixel), y = unsigned(*pixel >> 32);
        f(x, x, y);
      }
    } else if (w.run) {
      const unsigned first = w.reverse ? w.x1 - k - n + 1 : w.x0 + k;
      f(first, first + n - 1, w.y0);
    } else {
      const unsigned first = w.reverse ? w.y1 - k - n + 1 : w.y0 + k;
      for (unsigned y = first; y < first + n; ++y) f(w.x0, w.x1, y);
    }
  }
  // f(xa, xb, y) for all the pixels of entry w, in pieces of rows, in any
  // order: a box from y0 down, whichever way it was written.
  template <class F>
  void forEachRow(const Write& w, F f) const {
    if (w.listed > 0) return forEachStep(w, 0, w.listed, f);
    for (unsigned y = w.y0; y <= w.y1; ++y) f(w.x0, w.x1, y);
  }
  // How often the first `steps` steps of entry w write pixel (x, y): at
  // most once, but in a list.
  std::uint64_t timesWritten(const Write& w, unsigned x, unsigned y,
                             std::uint64_t steps) const;

  // 96 MiB of entries, 32 MiB of listed pixels and 28 MiB of calls at the
  // most: Many Triangles filled row by row on a 3840 x 2160 window makes
  // about 2.7 million entries, Special there 518400 calls. Pixels are
  // listed only while there is room: then they are kept in runs, columns
  // and single pixels.
  static constexpr std::size_t MAX_WRITES = std::size_t(1) << 22;
  static constexpr std::size_t MAX_LISTED = std::size_t(1) << 22;
  static constexpr std::size_t MAX_CALLS = std::size_t(1) << 19;

  // Records the writes into `target` after its next clear.
  explicit WriteRecord(const Image& target);

  // Back to the state of a new record, waiting for the next clear; the
  // memory stays, for a record of the same size.
  void restart();

  // What the rasterizer reports. Everything concerning another image than
  // the target, and every write before the first clear, is ignored.
  void cleared(const Image& image);
  void call(const Image& image, const char* name,
            std::initializer_list<int> args, const rgba8& color);
  // A write in another colour than its call's, or before any call, comes
  // from code that named no call: it goes under a new call "unnamed()", so
  // that every write keeps its colour.
  void write(const Image& image, unsigned x0, unsigned x1, unsigned y,
             const rgba8& color) {
    if (m_plottedCount > 0) takePlotted();
    // A write of the same call as the last entry's is mostly taken inline;
    // everything else is decided out of line, once per entry.
    if (&image == m_lastImage && colorWord(color) == m_lastColor &&
        takeInline(x0, x1, y))
      return;
    writeOther(image, x0, x1, y, color);
  }

  // A primitive call as a rasterizer reports it (Rasterizer2D::Call):
  // begin, the single pixels it plots, the spans it writes (write above),
  // a change of its colour, end. begin is false, and the rest is not to be
  // reported, when the record does not record `image`; else it gives the
  // colour of the writes around the call, for end. A call begun while
  // another one runs (a body drawing with a primitive, of its own
  // rasterizer or another's) is part of that one: its writes are the outer
  // call's, in order.
  bool begin(const Image& image, const char* name,
             std::initializer_list<int> args, const rgba8& color,
             std::uint32_t& outer);
  void recolored(const rgba8& color);
  void end(std::uint32_t outer);
  // Pixel (x, y) of the target, in the colour last reported. Stores only,
  // with no call, so that a loop of single pixels keeps its values in
  // registers, and the loop of a rasterizer that does not record stays as
  // tight as if this were not there.
  void plotted(int x, int y) {
    if (m_plottedCount < MAX_PLOTTED)
      m_plotted[m_plottedCount++] = PixelLog::pixel(x, y);
    else
      m_plottedLost = true;
  }
  // The most single pixels a call may plot between its other writes and
  // changes of colour; the record leaves out any more, and is then
  // incomplete. Their memory is taken as they come.
  static constexpr std::size_t MAX_PLOTTED = std::size_t(1) << 22;

  // The pixels of a log, each a single-pixel write in the log's colour, in
  // order; returns the log emptied, for what follows the calls now kept.
  // Pixels that follow other calls than the log's (another rasterizer drew
  // while they waited) cannot be told apart from those calls' own: they
  // are left out.
  PixelLog write(const Image& image, PixelLog log);

  // Whether the target was cleared since the record was made.
  bool started() const { return m_started; }
  // False when writes were left out: the limits above were reached, or a
  // write fell outside the size the image had when it was cleared.
  bool complete() const { return m_complete; }
  // False when calls were left out (MAX_CALLS). Calls go on being kept
  // after the entries run out, without their writes.
  bool callsComplete() const { return m_callsComplete; }

  // The target's size at its clear.
  unsigned width() const { return m_width; }
  unsigned height() const { return m_height; }
  // The image recorded.
  const Image& target() const { return *m_target; }

  // The entries, in the order written. Counting every pixel of each (x0
  // ... x1 of rows y0 ... y1) gives how often each pixel was written.
  const std::vector<Write>& writes() const { return m_writes; }
  const std::vector<Call>& calls() const { return m_calls; }
  // The call that made entry `index`.
  std::size_t callOf(std::size_t index) const;
  // One past the call's last entry.
  std::size_t endOf(std::size_t call) const;

  // The writes kept, each one step of a replay.
  std::uint64_t steps() const {
    return m_steps + (m_open ? m_writes.back().steps() : 0);
  }
  // The call that made write `step` (counted from 0).
  std::size_t callOfStep(std::uint64_t step) const;
  // One past the call's last write.
  std::uint64_t stepEndOf(std::size_t call) const;

  // Pixels written, counting each pixel of a span.
  std::uint64_t pixelWrites() const {
    return m_pixelWrites + (m_open ? m_writes.back().pixels() : 0);
  }
  // Whether pixel (x, y) was written after the record filled up, so that
  // its later writes are not in it.
  bool unkept(unsigned x, unsigned y) const;

  // The call as written in code: "line(106, 76, 166, 86)".
  static std::string text(const Call& call);

 private:
  bool recording(const Image& image) const {
    return m_started && &image == m_target;
  }
  void writeOther(const Image& image, unsigned x0, unsigned x1, unsigned y,
                  const rgba8& color);
  // Takes in the pixels plotted, a log at a time.
  void takePlotted();
  struct Box {
    unsigned x0, x1, y0, y1;
  };
  // The pixels p ... end of a log as entries of the last call.
  void foldPixels(const Image& image, const std::uint64_t* p,
                  const std::uint64_t* end, const rgba8& color);
  // Whether the record can keep a write of these pixels in `color`, under
  // a call of that colour: false when they fall outside the size recorded
  // or come after the record filled up, which it notes.
  bool accept(const Image& image, const Box& box, const rgba8& color);
  // Whether there is room for another entry; when there is not, the record
  // is full from these pixels on.
  bool room(const Box& box);
  void markUnkept(const Box& box);
  // Notes pixels x0 ... x1 of row y as written beyond the record.
  void markUnkept(unsigned x0, unsigned x1, unsigned y);
  // The common writes of the last entry's call, within the size recorded:
  // one that grows the last entry (one store, as drawing alone makes), a
  // pixel anywhere else while there is room (an entry of its own). False
  // for anything else.
  bool takeInline(unsigned x0, unsigned x1, unsigned y) {
    if (grow(x0, x1, y)) return true;
    if (x0 != x1 || x0 >= m_width || y >= m_height ||
        m_writes.size() == m_writes.capacity() || m_writes.size() == MAX_WRITES)
      return false;
    closeEntry();
    Write& entry = m_writes.emplace_back();
    entry.x0 = entry.x1 = x0;
    entry.y0 = entry.y1 = y;
    ++m_steps;
    ++m_pixelWrites;
    return true;
  }
  // Whether the write, of the last entry's call, continues that entry,
  // which then takes it in: the next pixel of a run or row of a box, a
  // pixel beside a single one in its row (a run begins), the same columns
  // in the row above or below a single row (a box begins; a column of
  // single pixels is one too). An entry that grows is open: its writes are
  // counted when it ends (closeEntry, steps()).
  bool grow(unsigned x0, unsigned x1, unsigned y) {
    Write& last = m_writes.back();
    if (m_open && last.run) {
      if (x0 != x1 || y != last.y0 ||
          !(last.reverse ? x0 + 1 == last.x0
                         : x0 == last.x1 + 1 && x0 < m_width))
        return false;
      (last.reverse ? last.x0 : last.x1) = x0;
      return true;
    }
    if (m_open) {
      if (x0 != last.x0 || x1 != last.x1 ||
          !(last.reverse ? y + 1 == last.y0 : y == last.y1 + 1 && y < m_height))
        return false;
      (last.reverse ? last.y0 : last.y1) = y;
      return true;
    }
    if (last.listed > 0 || last.y0 != last.y1) return false;
    const std::uint64_t pixels = last.pixels();
    if (x0 == x1 && last.x0 == last.x1 && y == last.y0 &&
        ((x0 == last.x0 + 1 && x0 < m_width) || x0 + 1 == last.x0)) {
      last.run = true;
      last.reverse = x0 < last.x0;
      (last.reverse ? last.x0 : last.x1) = x0;
    } else if (x0 == last.x0 && x1 == last.x1 &&
               ((y == last.y0 + 1 && y < m_height) || y + 1 == last.y0)) {
      last.reverse = y < last.y0;
      (last.reverse ? last.y0 : last.y1) = y;
    } else {
      return false;
    }
    m_steps -= 1;
    m_pixelWrites -= pixels;
    m_open = true;
    return true;
  }
  // Ends the open entry, counting its writes.
  void closeEntry() {
    if (!m_open) return;
    m_steps += m_writes.back().steps();
    m_pixelWrites += m_writes.back().pixels();
    m_open = false;
  }

  const Image* m_target;
  bool m_started = false;
  bool m_complete = true;
  bool m_callsComplete = true;
  bool m_full = false;  // no more entries, or no more calls
  unsigned m_width = 0, m_height = 0;
  std::vector<Call> m_calls;
  std::vector<Write> m_writes;
  std::vector<std::uint64_t> m_listed;  // as PixelLog keeps them
  std::uint64_t m_steps = 0;
  std::uint64_t m_pixelWrites = 0;
  // One bit per pixel, made when the record fills up.
  std::vector<std::uint64_t> m_unkept;

  // Where the next write may continue the last entry inline: the image
  // and colour of the last call, while the last entry is that call's and
  // the record has room. Null: the next write goes out of line.
  const Image* m_lastImage = nullptr;
  std::uint32_t m_lastColor = 0;
  // The last entry has a direction (a run, or rows one above the other);
  // its writes are not yet in m_steps and m_pixelWrites.
  bool m_open = false;

  // The pixels plotted by the call running, not yet in the entries, in
  // the colour m_plottedColor (as colorWord gives it): all of them
  // come after the last entry, so they are taken in before any other
  // write, call, colour or clear, and when the call ends.
  std::unique_ptr<std::uint64_t[]> m_plotted;  // MAX_PLOTTED, once recording
  std::size_t m_plottedCount = 0;
  bool m_plottedLost = false;  // beyond MAX_PLOTTED
  std::uint32_t m_plottedColor = 0;
  // The calls begun and not yet ended.
  unsigned m_depth = 0;
};
