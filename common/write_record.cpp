#include "common/write_record.h"

#include <algorithm>

void WriteRecord::restart() {
  cleared(*m_target);
  m_started = false;
}

void WriteRecord::cleared(const Image& image) {
  if (&image != m_target) return;
  m_started = true;
  m_complete = true;
  m_callsComplete = true;
  m_full = false;
  m_width = image.width();
  m_height = image.height();
  // Keeps the memory: the next scene usually needs as much.
  m_calls.clear();
  m_writes.clear();
  m_unkept.clear();
  m_steps = 0;
  m_pixelWrites = 0;
  m_lastImage = nullptr;
  m_open = false;
}

void WriteRecord::call(const Image& image, const char* name,
                       std::initializer_list<int> args, const rgba8& color) {
  if (!recording(image)) return;
  DOTLOOM_CHECK(args.size() <= MAX_ARGS);
  closeEntry();
  m_lastImage = nullptr;
  if (!m_callsComplete) return;
  if (m_calls.size() == MAX_CALLS) {
    // Its writes could not be told from the call before's.
    m_complete = m_callsComplete = false;
    m_full = true;
    return;
  }
  Call call{name,
            {},
            std::uint8_t(args.size()),
            color,
            std::uint32_t(m_writes.size()),
            m_steps};
  std::copy(args.begin(), args.end(), call.args);
  m_calls.push_back(call);
}

inline bool WriteRecord::extendLast(unsigned x0, unsigned x1, unsigned y) {
  // Only a single write of the last call is taken in here: an entry that
  // has a direction is open, and extended inline or not at all.
  if (m_open || m_writes.size() <= m_calls.back().firstWrite) return false;
  Write& last = m_writes.back();
  if (last.y0 != last.y1) return false;
  const std::uint64_t first = pixelsOf(last);
  if (x0 == x1 && last.x0 == last.x1 && y == last.y0 &&
      (x0 == last.x0 + 1 || x0 + 1 == last.x0)) {
    // A pixel beside a single pixel in its row: a run.
    last.run = true;
    last.reverse = x0 < last.x0;
    (last.reverse ? last.x0 : last.x1) = x0;
  } else if (x0 == last.x0 && x1 == last.x1 &&
             (y == last.y0 + 1 || y + 1 == last.y0)) {
    // The same columns in the row above or below: a box (a column of
    // single pixels is one too).
    last.reverse = y < last.y0;
    (last.reverse ? last.y0 : last.y1) = y;
  } else {
    return false;
  }
  // Open: its writes are counted when it ends.
  m_steps -= 1;
  m_pixelWrites -= first;
  m_open = true;
  return true;
}

void WriteRecord::writeOther(const Image& image, unsigned x0, unsigned x1,
                             unsigned y, const rgba8& color) {
  if (!recording(image) || x1 < x0) return;
  if (x1 >= m_width || y >= m_height) {
    m_complete = false;
    return;
  }
  if (m_full) return markUnkept(x0, x1, y);
  if (m_calls.empty() || word(m_calls.back().color) != word(color)) {
    call(image, "unnamed", {}, color);
    if (m_full) return markUnkept(x0, x1, y);
  }
  if (extendLast(x0, x1, y)) return;
  closeEntry();
  if (m_writes.size() == MAX_WRITES) {
    m_complete = false;
    m_full = true;
    m_lastImage = nullptr;
    return markUnkept(x0, x1, y);
  }
  // Field by field: a whole entry built on the stack and copied in one
  // load stalls on the smaller stores before it.
  Write& entry = m_writes.emplace_back();
  entry.x0 = x0;
  entry.x1 = x1;
  entry.y0 = entry.y1 = y;
  ++m_steps;
  m_pixelWrites += x1 - x0 + 1;
  m_lastImage = &image;
  m_lastColor = word(color);
}

void WriteRecord::markUnkept(unsigned x0, unsigned x1, unsigned y) {
  if (m_unkept.empty())
    m_unkept.assign((std::uint64_t(m_width) * m_height + 63) / 64, 0);
  const std::uint64_t first = std::uint64_t(y) * m_width + x0;
  const std::uint64_t last = std::uint64_t(y) * m_width + x1;
  // Whole words at a time: a span can be thousands of pixels long.
  for (std::uint64_t i = first; i <= last;) {
    const std::uint64_t bit = i % 64,
                        n = std::min<std::uint64_t>(64 - bit, last - i + 1);
    m_unkept[i / 64] |=
        (n == 64 ? ~std::uint64_t(0) : ((std::uint64_t(1) << n) - 1)) << bit;
    i += n;
  }
}

bool WriteRecord::unkept(unsigned x, unsigned y) const {
  if (m_unkept.empty() || x >= m_width || y >= m_height) return false;
  const std::uint64_t i = std::uint64_t(y) * m_width + x;
  return (m_unkept[i / 64] >> (i % 64)) & 1;
}

std::size_t WriteRecord::callOf(std::size_t index) const {
  // The last call whose first entry is at or before `index`.
  const auto after = std::upper_bound(
      m_calls.begin(), m_calls.end(), index,
      [](std::size_t i, const Call& call) { return i < call.firstWrite; });
  return std::size_t(after - m_calls.begin()) - 1;
}

std::size_t WriteRecord::endOf(std::size_t call) const {
  return call + 1 < m_calls.size() ? m_calls[call + 1].firstWrite
                                   : m_writes.size();
}

std::size_t WriteRecord::callOfStep(std::uint64_t step) const {
  const auto after = std::upper_bound(
      m_calls.begin(), m_calls.end(), step,
      [](std::uint64_t s, const Call& call) { return s < call.firstStep; });
  return std::size_t(after - m_calls.begin()) - 1;
}

std::uint64_t WriteRecord::stepEndOf(std::size_t call) const {
  return call + 1 < m_calls.size() ? m_calls[call + 1].firstStep : m_steps;
}

std::string WriteRecord::text(const Call& call) {
  std::string text = call.name;
  text += '(';
  for (unsigned i = 0; i < call.argCount; ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(call.args[i]);
  }
  return text + ')';
}
