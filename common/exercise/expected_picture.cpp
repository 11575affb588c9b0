#include "common/exercise/expected_picture.h"

#include <algorithm>
#include <exception>
#include <thread>

#include "common/exercise/rules.h"

namespace {

// What one thread draws: how often the definitions write each pixel of its
// share of the calls, and the last of them.
struct Share {
  Share(unsigned width, unsigned height)
      : width(width),
        height(height),
        counts(std::size_t(width) * height, 0),
        lastCalls(counts.size(), ExpectedPicture::NONE) {}

  void add(int x, int y, std::uint32_t call) {
    if (x < 0 || y < 0 || unsigned(x) >= width || unsigned(y) >= height) {
      ++outside;
      return;
    }
    const std::size_t i = unsigned(x) + std::size_t(y) * width;
    ++counts[i];
    lastCalls[i] = call;
  }

  unsigned width, height;
  std::vector<std::uint32_t> counts, lastCalls;
  std::uint64_t outside = 0;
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

void drawCall(const WriteRecord& record, std::size_t c, Share& share) {
  const WriteRecord::Call& call = record.calls()[c];
  const std::uint32_t index = std::uint32_t(c);
  if (const check::Primitive* definition = definitionOf(call)) {
    // A tie's pixel toward the end point is its first.
    for (const check::Slot& slot : definition->expect(call.args))
      share.add(slot.front().x, slot.front().y, index);
    return;
  }
  forEachWrite(record, c, [&](unsigned x0, unsigned x1, unsigned y) {
    for (unsigned x = x0; x <= x1; ++x) share.add(int(x), int(y), index);
  });
}

// Each thread's share takes 8 bytes a pixel: at most this much in all.
const std::size_t SHARES_MEMORY = std::size_t(256) << 20;
// Fewer calls than this a thread are not worth one.
const std::size_t CALLS_PER_THREAD = 64;

}  // namespace

ExpectedPicture::ExpectedPicture(const WriteRecord& record, unsigned threads)
    : m_image(record.width(), record.height()),
      m_counts(std::size_t(record.width()) * record.height(), 0),
      m_lastCalls(m_counts.size(), NONE) {
  const auto& calls = record.calls();
  const std::size_t pixels = std::max<std::size_t>(1, m_counts.size());
  std::size_t n = threads > 0 ? threads : std::thread::hardware_concurrency();
  n = std::min({std::max<std::size_t>(n, 1), SHARES_MEMORY / (8 * pixels),
                calls.size() / CALLS_PER_THREAD + 1});
  n = std::max<std::size_t>(n, 1);

  // Contiguous runs of calls, so that the last call of a pixel is the last
  // of the last share that writes it.
  std::vector<Share> shares(n, Share(record.width(), record.height()));
  std::vector<std::exception_ptr> failures(n);
  const auto draw = [&](std::size_t k) {
    try {
      for (std::size_t c = calls.size() * k / n; c < calls.size() * (k + 1) / n;
           ++c)
        drawCall(record, c, shares[k]);
    } catch (...) {
      failures[k] = std::current_exception();
    }
  };
  std::vector<std::thread> workers;
  for (std::size_t k = 1; k < n; ++k) workers.emplace_back(draw, k);
  draw(0);
  for (std::thread& worker : workers) worker.join();
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);

  for (const Share& share : shares) {
    for (std::size_t i = 0; i < m_counts.size(); ++i) {
      m_counts[i] += share.counts[i];
      if (share.lastCalls[i] != NONE) m_lastCalls[i] = share.lastCalls[i];
    }
    m_outside += share.outside;
  }
  for (unsigned y = 0; y < m_image.height(); ++y)
    for (unsigned x = 0; x < m_image.width(); ++x)
      if (const std::uint32_t c = lastCall(x, y); c != NONE)
        m_image.put(x, y, calls[c].color);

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

std::string Difference::reason(unsigned x, unsigned y) const {
  return check::reasonAt(m_calls, m_written, m_judgement, {int(x), int(y)},
                         &m_given);
}
