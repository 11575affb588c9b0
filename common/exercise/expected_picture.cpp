#include "common/exercise/expected_picture.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <thread>

#include "common/exercise/rules.h"

namespace {

using check::Point;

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

bool named(const WriteRecord::Call& call, const char* name, unsigned args) {
  return call.argCount == args && std::strcmp(call.name, name) == 0;
}

bool drawnByDefinition(const WriteRecord::Call& call) {
  return named(call, "line", 4) || named(call, "triangle", 6) ||
         named(call, "circle", 3) || named(call, "rectangle", 4);
}

// Whether the call's writes include pixel p.
bool wrote(const WriteRecord& record, std::size_t call, const Point& p) {
  for (std::size_t e = record.calls()[call].firstWrite; e < record.endOf(call);
       ++e) {
    const WriteRecord::Write& w = record.writes()[e];
    if (p.x >= 0 && p.y >= 0 &&
        record.timesWritten(w, unsigned(p.x), unsigned(p.y), w.steps()) > 0)
      return true;
  }
  return false;
}

void drawCall(const WriteRecord& record, std::size_t c,
              ExpectedPicture::Ties ties, Share& share) {
  const WriteRecord::Call& call = record.calls()[c];
  const int* a = call.args;
  const std::uint32_t index = std::uint32_t(c);
  const auto addSlots = [&](const check::Expectation& slots) {
    for (const check::Slot& slot : slots) {
      Point p = slot.front();
      if (ties == ExpectedPicture::Ties::asWritten && slot.size() == 2 &&
          !wrote(record, c, slot[0]) && wrote(record, c, slot[1]))
        p = slot[1];
      share.add(p.x, p.y, index);
    }
  };
  if (named(call, "line", 4)) {
    addSlots(check::expectLine(a[0], a[1], a[2], a[3]));
  } else if (named(call, "triangle", 6)) {
    addSlots(check::expectTriangle(a[0], a[1], a[2], a[3], a[4], a[5]));
  } else if (named(call, "circle", 3)) {
    addSlots(check::expectCircle(a[0], a[1], a[2]));
  } else if (named(call, "rectangle", 4)) {
    const auto [x0, x1] = std::minmax(a[0], a[2]);
    const auto [y0, y1] = std::minmax(a[1], a[3]);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) share.add(x, y, index);
  } else {
    for (std::size_t e = call.firstWrite; e < record.endOf(c); ++e) {
      record.forEachRow(record.writes()[e],
                        [&](unsigned x0, unsigned x1, unsigned y) {
                          for (unsigned x = x0; x <= x1; ++x)
                            share.add(int(x), int(y), index);
                        });
    }
  }
}

// Each thread's share takes 8 bytes a pixel: at most this much in all.
const std::size_t SHARES_MEMORY = std::size_t(256) << 20;
// Fewer calls than this a thread are not worth one.
const std::size_t CALLS_PER_THREAD = 64;

}  // namespace

ExpectedPicture::ExpectedPicture(const WriteRecord& record, Ties ties,
                                 unsigned threads)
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
        drawCall(record, c, ties, shares[k]);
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

const rgba8 Difference::MISSING{40, 110, 230, 255};
const rgba8 Difference::EXTRA{220, 30, 30, 255};
const rgba8 Difference::TWICE{240, 160, 0, 255};

Difference::Difference(const WriteRecord& record, const WriteHistory& history,
                       const ExpectedPicture& expected)
    : image(record.width(), record.height()),
      m_kinds(std::size_t(record.width()) * record.height(), Kind::none) {
  const Image& picture = record.target();
  const bool samePicture =
      picture.width() == record.width() && picture.height() == record.height();
  for (unsigned y = 0; y < image.height(); ++y)
    for (unsigned x = 0; x < image.width(); ++x) {
      // A quarter of the picture's colour over white.
      rgba8 c{255, 255, 255, 255};
      if (samePicture) {
        const rgba8& p = picture.data()[x + std::size_t(y) * picture.width()];
        c = {std::uint8_t((p.r + 3 * 255) / 4),
             std::uint8_t((p.g + 3 * 255) / 4),
             std::uint8_t((p.b + 3 * 255) / 4), 255};
      }
      Kind& kind = m_kinds[x + std::size_t(y) * image.width()];
      if (!record.unkept(x, y)) {
        const std::uint32_t written = history.count(x, y);
        const std::uint32_t wanted = expected.count(x, y);
        if (written == 0 && wanted > 0) {
          kind = Kind::missing;
          c = MISSING;
          ++missing;
        } else if (written > 0 && wanted == 0) {
          kind = Kind::extra;
          c = EXTRA;
          ++extra;
        } else if (written > wanted) {
          kind = Kind::twice;
          c = TWICE;
          ++twice;
        } else if (written > 0) {
          kind = Kind::right;
        }
      }
      image.put(x, y, c);
    }
}
