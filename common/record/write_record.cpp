#include "common/record/write_record.h"

#include <algorithm>

namespace {

// Room for `needed` elements, growing as a vector does but never beyond
// `most`, so that the record's limits bound its memory too.
template <class T>
void reserveUpTo(std::vector<T>& v, std::size_t needed, std::size_t most) {
  if (v.capacity() < needed)
    v.reserve(std::min(most, std::max(needed, 2 * v.capacity())));
}

}  // namespace

WriteRecord::WriteRecord(const Image& target) : m_target(&target) {}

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
  m_listed.clear();
  m_unkept.clear();
  m_steps = 0;
  m_pixelWrites = 0;
  m_lastImage = nullptr;
  m_open = false;
  m_plottedCount = 0;  // what a call plotted before the clear is gone
  m_plottedLost = false;
}

void WriteRecord::call(const Image& image, const char* name,
                       std::initializer_list<int> args, const rgba8& color) {
  if (!recording(image)) return;
  if (m_plottedCount > 0) takePlotted();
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

void WriteRecord::writeOther(const Image& image, unsigned x0, unsigned x1,
                             unsigned y, const rgba8& color) {
  const Box box{x0, x1, y, y};
  if (!recording(image) || x1 < x0 || !accept(image, box, color)) return;
  // The last entry grows only by writes of its own call.
  if (m_writes.size() > m_calls.back().firstWrite && grow(x0, x1, y)) return;
  closeEntry();
  if (!room(box)) return;
  reserveUpTo(m_writes, m_writes.size() + 1, MAX_WRITES);
  // Field by field: a whole entry built on the stack and copied in one
  // load stalls on the smaller stores before it.
  Write& entry = m_writes.emplace_back();
  entry.x0 = x0;
  entry.x1 = x1;
  entry.y0 = entry.y1 = y;
  ++m_steps;
  m_pixelWrites += x1 - x0 + 1;
  m_lastImage = &image;
  m_lastColor = colorWord(color);
}

bool WriteRecord::begin(const Image& image, const char* name,
                        std::initializer_list<int> args, const rgba8& color,
                        std::uint32_t& outer) {
  if (!recording(image)) return false;
  if (!m_plotted) m_plotted.reset(new std::uint64_t[MAX_PLOTTED]);
  outer = m_plottedColor;
  if (m_depth++ == 0) call(image, name, args, color);
  recolored(color);
  return true;
}

void WriteRecord::recolored(const rgba8& color) {
  if (colorWord(color) == m_plottedColor) return;
  if (m_plottedCount > 0) takePlotted();
  m_plottedColor = colorWord(color);
}

void WriteRecord::end(std::uint32_t outer) {
  if (m_plottedCount > 0) takePlotted();
  m_plottedColor = outer;
  --m_depth;
}

void WriteRecord::takePlotted() {
  const std::size_t count = m_plottedCount;
  // Emptied first: the pixels stay where they are while they are taken
  // in, one at a time through write() at the record's limits.
  m_plottedCount = 0;
  if (m_plottedLost) {
    m_complete = false;
    m_plottedLost = false;
  }
  if (!recording(*m_target)) return;
  const rgba8 color = wordColor(m_plottedColor);
  for (std::size_t first = 0; first < count; first += PixelLog::SIZE)
    foldPixels(*m_target, m_plotted.get() + first,
               m_plotted.get() + std::min(count, first + PixelLog::SIZE),
               color);
}

PixelLog WriteRecord::write(const Image& image, PixelLog log) {
  if (m_plottedCount > 0) takePlotted();
  const std::uint64_t* p = log.begin();
  const std::uint64_t* const end = log.next;
  if (p != end && recording(image)) {
    const rgba8 color = wordColor(log.color);
    if (m_calls.size() != log.calls)
      m_complete = false;
    else
      foldPixels(image, p, end, color);
  }
  log.clear();
  log.calls = m_calls.size();
  return log;
}

namespace {

constexpr std::uint64_t RIGHT = 1, LEFT = ~RIGHT + 1, DOWN = RIGHT << 32,
                        UP = ~DOWN + 1;

// Whether the log's pixels look like rows filled pixel by pixel: most of
// the first steps between them one along a row. Those are worth kept as
// runs; the others, lines and circles, cost least as a list.
bool rowLike(const std::uint64_t* p, const std::uint64_t* end) {
  const std::ptrdiff_t steps = std::min<std::ptrdiff_t>(end - p - 1, 16);
  if (steps < 1) return true;  // a single pixel is an entry as it is
  std::ptrdiff_t along = 0;
  for (std::ptrdiff_t i = 1; i <= steps; ++i) {
    const std::uint64_t step = p[i] - p[i - 1];
    along += step == RIGHT || step == LEFT;
  }
  return 4 * along >= 3 * steps;
}

}  // namespace

void WriteRecord::foldPixels(const Image& image, const std::uint64_t* p,
                             const std::uint64_t* end, const rgba8& color) {
  // Fast while the record has room under the last call, in its colour, and
  // the image has the size recorded (the rasterizer checked each pixel
  // against it): then one entry lists them all, or they are cut into
  // entries without a check. Else each pixel is a write of its own.
  const std::size_t most = std::size_t(end - p);
  const bool checked = m_full || m_calls.empty() ||
                       colorWord(m_calls.back().color) != colorWord(color) ||
                       m_writes.size() + most > MAX_WRITES ||
                       image.width() != m_width || image.height() != m_height;
  if (checked) {
    for (; p != end; ++p)
      write(image, unsigned(*p), unsigned(*p), unsigned(*p >> 32), color);
    return;
  }
  closeEntry();
  if (m_listed.size() + most <= MAX_LISTED && !rowLike(p, end)) {
    reserveUpTo(m_writes, m_writes.size() + 1, MAX_WRITES);
    Write& entry = m_writes.emplace_back();
    entry.first = std::uint32_t(m_listed.size());
    entry.listed = std::uint16_t(most);
    reserveUpTo(m_listed, m_listed.size() + most, MAX_LISTED);
    m_listed.insert(m_listed.end(), p, end);
    m_steps += most;
    m_pixelWrites += most;
    m_lastImage = nullptr;  // no span continues a list
    return;
  }
  reserveUpTo(m_writes, m_writes.size() + most, MAX_WRITES);
  std::uint64_t steps = 0;
  while (p != end) {
    // The longest stretch of pixels from here that step alike along a row
    // or a column: a run, a column or a single pixel.
    const std::uint64_t first = *p++;
    std::uint64_t last = first, step = 0, pixels = 1;
    if (p != end) {
      const std::uint64_t s = *p - first;
      if (s == RIGHT || s == LEFT || s == DOWN || s == UP) {
        step = s;
        do {
          last = *p++;
          ++pixels;
        } while (p != end && *p - last == step);
      }
    }
    const bool back = step == LEFT || step == UP;
    const std::uint64_t low = back ? last : first, high = back ? first : last;
    Write& entry = m_writes.emplace_back();
    entry.x0 = unsigned(low);
    entry.x1 = unsigned(high);
    entry.y0 = unsigned(low >> 32);
    entry.y1 = unsigned(high >> 32);
    entry.run = step == RIGHT || step == LEFT;
    entry.reverse = back;
    steps += pixels;
  }
  m_steps += steps;
  m_pixelWrites += steps;
  // A span may continue the last entry inline.
  m_lastImage = &image;
  m_lastColor = colorWord(color);
}

std::uint64_t WriteRecord::timesWritten(const Write& w, unsigned x, unsigned y,
                                        std::uint64_t steps) const {
  if (w.listed == 0) {
    if (x < w.x0 || x > w.x1 || y < w.y0 || y > w.y1) return 0;
    const unsigned step = w.run ? (w.reverse ? w.x1 - x : x - w.x0)
                                : (w.reverse ? w.y1 - y : y - w.y0);
    return step < steps ? 1 : 0;
  }
  const std::uint64_t* first = m_listed.data() + w.first;
  return std::uint64_t(
      std::count(first, first + std::min<std::uint64_t>(steps, w.listed),
                 PixelLog::pixel(int(x), int(y))));
}

bool WriteRecord::accept(const Image& image, const Box& box,
                         const rgba8& color) {
  if (box.x1 >= m_width || box.y1 >= m_height) {
    m_complete = false;
    return false;
  }
  if (!m_full &&
      (m_calls.empty() || colorWord(m_calls.back().color) != colorWord(color)))
    call(image, "unnamed", {}, color);
  if (!m_full) return true;
  markUnkept(box);
  return false;
}

bool WriteRecord::room(const Box& box) {
  if (m_writes.size() < MAX_WRITES) return true;
  m_complete = false;
  m_full = true;
  m_lastImage = nullptr;
  markUnkept(box);
  return false;
}

void WriteRecord::markUnkept(const Box& box) {
  for (unsigned y = box.y0; y <= box.y1; ++y) markUnkept(box.x0, box.x1, y);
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
  return call + 1 < m_calls.size() ? m_calls[call + 1].firstStep : steps();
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
