#include "common/exercise/expected_picture.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <thread>

#include "common/exercise/rules.h"

namespace {

// What one thread draws: the calls' pixels on its band of rows, y0 ...
// y1 - 1, straight into the picture's counts and last calls. The first
// and last bands also count the pixels below and above the picture.
struct Band {
  std::uint32_t* counts;
  std::uint32_t* lastCalls;
  unsigned width, height, y0, y1;
  std::uint64_t outside = 0;

  // Whether row y is this band's to count: false for another band's.
  bool owns(int y, std::uint64_t pixels) {
    if (y >= int(y0) && unsigned(y) < y1) return true;
    if ((y < 0 && y0 == 0) || (y >= int(height) && y1 == height))
      outside += pixels;
    return false;
  }
  void add(int x, int y, std::uint32_t call) {
    if (!owns(y, 1)) return;
    if (x < 0 || unsigned(x) >= width) {
      ++outside;
      return;
    }
    const std::size_t i = unsigned(x) + std::size_t(y) * width;
    ++counts[i];
    lastCalls[i] = call;
  }
  // Pixels x0 ... x1 of row y, x0 <= x1: the part inside the image at once.
  void addRun(int x0, int x1, int y, std::uint32_t call) {
    const auto pixels = std::uint64_t(std::int64_t(x1) - x0 + 1);
    if (!owns(y, pixels)) return;
    const std::int64_t first = std::max(x0, 0);
    const std::int64_t last =
        std::min<std::int64_t>(x1, std::int64_t(width) - 1);
    if (first > last) {
      outside += pixels;
      return;
    }
    const auto n = std::size_t(last - first + 1);
    outside += pixels - n;
    const std::size_t i = std::size_t(first) + std::size_t(y) * width;
    std::uint32_t* const count = counts + i;
    for (std::size_t k = 0; k < n; ++k) ++count[k];
    std::fill_n(lastCalls + i, n, call);
  }
};

// The definition that draws the call, or null for one drawn as written.
const check::Primitive* definitionOf(const WriteRecord::Call& call) {
  const check::Primitive* p = check::primitiveNamed(call.name);
  return p && p->argCount == call.argCount ? p : nullptr;
}

bool drawnByDefinition(const WriteRecord::Call& call) {
  return definitionOf(call) != nullptr;
}

// f(x0, x1, y) for each piece of a row that call c's writes cover.
template <class F>
void forEachWrite(const WriteRecord& record, std::size_t c, F f) {
  for (std::size_t e = record.calls()[c].firstWrite; e < record.endOf(c); ++e)
    record.forEachRow(record.writes()[e], f);
}

void drawCall(const WriteRecord& record, std::size_t c, Band& band) {
  const WriteRecord::Call& call = record.calls()[c];
  const std::uint32_t index = std::uint32_t(c);
  if (const check::Primitive* definition = definitionOf(call)) {
    if (definition->runs) {
      for (const check::Run& run : definition->runs(call.args))
        band.addRun(run.x0, run.x1, run.y, index);
      return;
    }
    // A tie's pixel toward the end point is its first.
    for (const check::Slot& slot : definition->expect(call.args))
      band.add(slot.front().x, slot.front().y, index);
    return;
  }
  forEachWrite(record, c, [&](unsigned x0, unsigned x1, unsigned y) {
    band.addRun(int(x0), int(x1), int(y), index);
  });
}

// Unless asked, fewer rows than this a thread are not worth one.
const unsigned ROWS_PER_THREAD = 64;

}  // namespace

ExpectedPicture::ExpectedPicture(const WriteRecord& record, unsigned threads)
    : m_image(record.width(), record.height()),
      m_counts(std::size_t(record.width()) * record.height(), 0),
      m_lastCalls(m_counts.size(), NONE) {
  const auto& calls = record.calls();
  const unsigned height = record.height();
  unsigned n = threads > 0 ? std::min(threads, height)
                           : std::min(std::thread::hardware_concurrency(),
                                      height / ROWS_PER_THREAD);
  n = std::max(n, 1u);

  // Every band takes the calls in order, so that the last call to write a
  // pixel is its last call; the bands share no pixel.
  std::vector<Band> bands;
  for (unsigned k = 0; k < n; ++k)
    bands.push_back({m_counts.data(), m_lastCalls.data(), record.width(),
                     height, unsigned(std::uint64_t(height) * k / n),
                     unsigned(std::uint64_t(height) * (k + 1) / n)});
  std::vector<std::exception_ptr> failures(n);
  const auto draw = [&](unsigned k) {
    try {
      Band& band = bands[k];
      for (std::size_t c = 0; c < calls.size(); ++c) drawCall(record, c, band);
      for (unsigned y = band.y0; y < band.y1; ++y)
        for (unsigned x = 0; x < m_image.width(); ++x)
          if (const std::uint32_t c = lastCall(x, y); c != NONE)
            m_image.put(x, y, calls[c].color);
    } catch (...) {
      failures[k] = std::current_exception();
    }
  };
  std::vector<std::thread> workers;
  for (unsigned k = 1; k < n; ++k) workers.emplace_back(draw, k);
  draw(0);
  for (std::thread& worker : workers) worker.join();
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
  for (const Band& band : bands) m_outside += band.outside;

  // Writes left out of the record are missing from calls drawn as written.
  m_complete = record.callsComplete() &&
               (record.complete() ||
                std::all_of(calls.begin(), calls.end(), drawnByDefinition));
}

Difference::Difference(const WriteRecord& record, const WriteHistory& history)
    : m_written(int(record.width()), int(record.height())),
      m_given(m_written.width(), m_written.height()),
      m_image(record.width(), record.height()) {
  const auto& calls = record.calls();
  for (std::size_t c = 0; c < calls.size(); ++c) {
    const WriteRecord::Call& call = calls[c];
    if (const check::Primitive* definition = definitionOf(call)) {
      m_calls.push_back(
          {definition->shape,
           std::vector<int>(call.args, call.args + call.argCount)});
      continue;
    }
    forEachWrite(record, c, [&](unsigned x0, unsigned x1, unsigned y) {
      for (unsigned x = x0; x <= x1; ++x) m_given.add(int(x), int(y));
    });
  }
  for (unsigned y = 0; y < record.height(); ++y)
    for (unsigned x = 0; x < record.width(); ++x)
      m_written.add(int(x), int(y), history.count(x, y));
  m_judgement = check::judge(m_calls, m_written, &m_given);

  // Pixels written after the record filled up are left out of the counts.
  const Image& picture = record.target();
  const bool samePicture =
      picture.width() == record.width() && picture.height() == record.height();
  for (unsigned y = 0; y < m_image.height(); ++y)
    for (unsigned x = 0; x < m_image.width(); ++x) {
      check::Mark& m = m_judgement.marks[x + std::size_t(y) * m_image.width()];
      if (record.unkept(x, y) && m != check::Mark::empty) {
        m_judgement.missing -= m == check::Mark::missing;
        m_judgement.extra -= m == check::Mark::extra;
        m_judgement.twice -= m == check::Mark::twice;
        m = check::Mark::empty;
      }
      // The marks in their colours, the rest a quarter of the picture's
      // colour over white.
      rgba8 c = check::markColor(check::Mark::empty);
      if (m == check::Mark::missing || m == check::Mark::extra ||
          m == check::Mark::twice) {
        c = check::markColor(m);
      } else if (samePicture) {
        const rgba8& p = picture.data()[x + std::size_t(y) * picture.width()];
        c = {std::uint8_t((p.r + 3 * 255) / 4),
             std::uint8_t((p.g + 3 * 255) / 4),
             std::uint8_t((p.b + 3 * 255) / 4), 255};
      }
      m_image.put(x, y, c);
    }
}

std::string Difference::verdict(unsigned x, unsigned y) const {
  switch (mark(x, y)) {
    case check::Mark::missing:
      return "missing: " + reason(x, y);
    case check::Mark::extra:
      return "extra: " + reason(x, y);
    case check::Mark::twice:
      return reason(x, y);
    default:
      return "";
  }
}

std::string Difference::reason(unsigned x, unsigned y) const {
  return check::reasonAt(m_calls, m_written, m_judgement, {int(x), int(y)},
                         &m_given);
}
