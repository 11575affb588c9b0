#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/exercise/judge.h"
#include "common/image.h"
#include "common/record/record_views.h"
#include "common/record/write_record.h"

// The picture that a record's calls make when the exercise definitions
// draw them (common/exercise/primitive_table.h) rather than the primitives
// that ran: the same calls in the same colours, so the same random draws.
// Where the ideal line passes exactly half-way between two pixels, either
// is right, and this picture draws the one toward the end point, where
// the midpoint line's diagonal step on a tie goes. Any call the definitions do
// not know (a primitive of your own, writes that named no call) is drawn as the
// record has its writes. Each pixel is counted as often as the definitions
// write it.
class ExpectedPicture {
 public:
  static constexpr std::uint32_t NONE = UINT32_MAX;

  // Draws the calls on up to `threads` threads (0: as many as the machine
  // runs at once), each drawing every call on a band of rows.
  explicit ExpectedPicture(const WriteRecord& record, unsigned threads = 0);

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

// A record's writes judged against the definitions of its calls by the
// judge of dotloom-check (common/exercise/judge.h), over a faded copy of
// the picture: missing, extra and written twice in the checker's colours,
// and for each pixel the checker's reason. The calls the definitions do
// not know are right as written.
class Difference {
 public:
  Difference(const WriteRecord& record, const WriteHistory& history);

  // A pixel written after the record filled up cannot be judged: empty.
  check::Mark mark(unsigned x, unsigned y) const {
    return m_judgement.at(int(x), int(y));
  }
  // What the definitions say of the pixel, as the checker words it (see
  // check::reasonAt).
  std::string reason(unsigned x, unsigned y) const;
  // The pixel's mark and reason in one, for a readout: "missing: ..." or
  // "extra: ..." with the reason, the reason alone for a pixel written
  // twice ("pixel (9, 1) written twice: it lies on a right edge of ...");
  // empty for a right or empty one.
  std::string verdict(unsigned x, unsigned y) const;
  // The first rule the writes break, as the checker's message; empty when
  // they break none.
  const std::string& message() const { return m_judgement.message; }

  const Image& image() const { return m_image; }
  std::size_t missing() const { return m_judgement.missing; }
  std::size_t extra() const { return m_judgement.extra; }
  std::size_t twice() const { return m_judgement.twice; }

 private:
  std::vector<check::Call> m_calls;
  check::Counts m_written, m_given;
  check::Judgement m_judgement;
  Image m_image;
};
