#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/image.h"
#include "common/record/record_views.h"
#include "common/record/write_record.h"

// The picture that a record's calls make when the exercise definitions
// draw them (the ones dotloom-check judges by, common/exercise/rules.h) rather
// than the primitives that ran: the same calls in the same colours, so the
// same random draws. line, triangle and circle are drawn by their
// definitions and rectangle as its box; any other call (a primitive of
// your own, writes that named no call) as the record has its writes. Each
// pixel is counted as often as the definitions write it.
class ExpectedPicture {
 public:
  static constexpr std::uint32_t NONE = UINT32_MAX;

  // Where the ideal line passes exactly half-way between two pixels either
  // is right: `asWritten` takes the one the call wrote (for comparing with
  // it), `first` always the definition's first (a picture that depends on
  // nothing but the calls).
  enum class Ties { asWritten, first };

  // Draws the calls on up to `threads` threads (0: as many as the machine
  // runs at once, within a memory budget).
  explicit ExpectedPicture(const WriteRecord& record,
                           Ties ties = Ties::asWritten, unsigned threads = 0);

  const Image& image() const { return m_image; }
  std::uint32_t count(unsigned x, unsigned y) const {
    return m_counts[x + std::size_t(y) * m_image.width()];
  }
  // The last call that writes the pixel, or NONE.
  std::uint32_t lastCall(unsigned x, unsigned y) const {
    return m_lastCalls[x + std::size_t(y) * m_image.width()];
  }
  // False when a call drawn as written has writes the record did not keep,
  // or the record left calls out: the picture lacks their pixels.
  bool complete() const { return m_complete; }
  // Pixels the definitions put outside the image (a whole circle around a
  // centre near the edge), left out.
  std::uint64_t outside() const { return m_outside; }

 private:
  Image m_image;
  std::vector<std::uint32_t> m_counts;
  std::vector<std::uint32_t> m_lastCalls;
  bool m_complete = true;
  std::uint64_t m_outside = 0;
};

// The pixels where a record's writes and the definitions disagree, over a
// faded copy of the picture: missing (the definitions write it, the calls
// did not), extra (the calls wrote it, no definition does) and written
// more often than the definitions write it.
struct Difference {
  enum class Kind { none, right, missing, extra, twice };

  // As in dotloom-check's difference pictures.
  static const rgba8 MISSING, EXTRA, TWICE;

  Difference(const WriteRecord& record, const WriteHistory& history,
             const ExpectedPicture& expected);

  // A pixel written after the record filled up cannot be judged: none.
  Kind kind(unsigned x, unsigned y) const {
    return m_kinds[x + std::size_t(y) * image.width()];
  }

  Image image;
  std::size_t missing = 0, extra = 0, twice = 0;

 private:
  std::vector<Kind> m_kinds;
};
