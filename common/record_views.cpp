#include "common/record_views.h"

#include <algorithm>

WriteHistory::WriteHistory(const WriteRecord& record)
    : m_width(record.width()),
      m_counts(std::size_t(record.width()) * record.height(), 0),
      m_lastWrites(m_counts.size(), NONE) {
  // Both in time for the spans plus the pixels, rather than for every pixel
  // of every span: a busy scene writes each pixel thousands of times. Rows
  // get one extra column, which no span reaches.
  const std::size_t stride = std::size_t(m_width) + 1;
  const auto& writes = record.writes();

  // Each span adds one from its first pixel on and takes it away after its
  // last; summing along each row gives the counts.
  std::vector<std::int32_t> steps(stride * record.height(), 0);
  for (const WriteRecord::Write& w : writes) {
    ++steps[w.y * stride + w.x0];
    --steps[w.y * stride + w.x1 + 1];
  }
  for (unsigned y = 0; y < record.height(); ++y) {
    std::int32_t count = 0;
    for (unsigned x = 0; x < m_width; ++x) {
      count += steps[y * stride + x];
      m_counts[std::size_t(y) * m_width + x] = std::uint32_t(count);
      m_overwritten += count > 1;
    }
  }

  // From the last write back, each span takes the pixels that no later
  // one took. next leads from a taken pixel towards the first free one
  // after it in its row, and is shortened on the way (path halving).
  std::vector<std::uint32_t> next(stride * record.height());
  for (std::size_t i = 0; i < next.size(); ++i) next[i] = std::uint32_t(i);
  const auto firstFree = [&next](std::uint32_t i) {
    while (next[i] != i) i = next[i] = next[next[i]];
    return i;
  };
  for (std::size_t i = writes.size(); i-- > 0;) {
    const WriteRecord::Write& w = writes[i];
    const std::uint32_t row = std::uint32_t(w.y * stride);
    for (std::uint32_t p = firstFree(row + w.x0); p <= row + w.x1;
         p = firstFree(p)) {
      m_lastWrites[std::size_t(w.y) * m_width + (p - row)] = std::uint32_t(i);
      next[p] = p + 1;
    }
  }
}

const rgba8 OVERDRAW_COLORS[4] = {{255, 255, 255, 255},
                                  {70, 130, 220, 255},
                                  {250, 200, 60, 255},
                                  {215, 48, 39, 255}};

// The cap of 3 is the last index of OVERDRAW_COLORS, so a pixel written 7 times gets the same red
// as one written 3 times. The two must change together.
Image overdrawPicture(const WriteRecord& record, const WriteHistory& history) {
  Image picture(record.width(), record.height());
  for (unsigned y = 0; y < picture.height(); ++y)
    for (unsigned x = 0; x < picture.width(); ++x)
      picture.put(x, y, OVERDRAW_COLORS[std::min(history.count(x, y), 3u)]);
  return picture;
}

// With 100000 entries the automatic interval is 100000 / 8 + 1 = 12501, which gives seven
// snapshots, the last at entry 87507. Small records fall back to MIN_INTERVAL. An interval passed
// in is used as it is, without a limit on the number of snapshots. The record is held by reference
// and must outlive the replay.
ReplayPicture::ReplayPicture(const WriteRecord& record, std::size_t interval)
    : m_record(record),
      m_interval(interval > 0
                     ? interval
                     : std::max(MIN_INTERVAL,
                                record.writes().size() / MAX_SNAPSHOTS + 1)),
      m_image(record.width(), record.height()) {}

void ReplayPicture::go(std::size_t step) {
  const auto& writes = m_record.writes();
  step = std::min(step, writes.size());
  if (step < m_step) {
    const std::size_t k = std::min(step / m_interval, m_snapshots.size());
    if (k == 0) {
      m_image.clear();
      m_call = 0;
    } else {
      m_image = m_snapshots[k - 1].image;
      m_call = m_snapshots[k - 1].call;
    }
    m_step = k * m_interval;
  }
  while (m_step < step) {
    while (m_record.endOf(m_call) <= m_step) ++m_call;
    const WriteRecord::Write& w = writes[m_step];
    m_image.fillSpan(w.x0, w.x1, w.y, m_record.calls()[m_call].color);
    ++m_step;
    if (m_step % m_interval == 0 && m_step / m_interval > m_snapshots.size())
      m_snapshots.push_back({m_image, m_call});
  }
}

// Defined here because the header only forward-declares ExpectedPicture and Difference, and a
// unique_ptr needs the complete type to destroy its object.
RecordViewer::RecordViewer() = default;
RecordViewer::~RecordViewer() = default;

void RecordViewer::setRecord(std::unique_ptr<WriteRecord> record) {
  leave();
  m_history.reset();
  m_overdraw.reset();
  m_replay.reset();
  m_record = record && record->started() ? std::move(record) : nullptr;
}

void RecordViewer::toggleOverdraw() {
  if (m_view == View::overdraw) return leave();
  leave();
  if (!m_record) {
    m_missing = true;
    return;
  }
  if (!m_overdraw)
    m_overdraw = std::make_unique<Image>(overdrawPicture(*m_record, history()));
  m_view = View::overdraw;
}

void RecordViewer::toggleReplay() {
  if (m_view == View::replay) return leave();
  leave();
  if (!m_record) {
    m_missing = true;
    return;
  }
  if (!m_replay) m_replay = std::make_unique<ReplayPicture>(*m_record);
  m_replay->go(m_record->writes().size());
  m_view = View::replay;
}

// Only the state is reset; the built pictures are kept, so that returning to a view is cheap.
void RecordViewer::leave() {
  m_view = View::picture;
  m_playing = false;
  m_missing = false;
}

std::size_t RecordViewer::step() const {
  return m_view == View::replay ? m_replay->step() : 0;
}

void RecordViewer::goTo(std::size_t step) {
  if (m_view == View::replay) m_replay->go(step);
}

void RecordViewer::stepWrites(long delta) {
  if (m_view != View::replay) return;
  const std::size_t now = step();
  const std::size_t back = std::size_t(-std::min(delta, 0L));
  goTo(delta < 0 ? now - std::min(now, back) : now + std::size_t(delta));
}

void RecordViewer::stepCalls(int delta) {
  if (m_view != View::replay || delta == 0) return;
  const std::size_t now = step();
  const std::size_t total = m_record->writes().size();
  if (delta > 0) {
    // The end of the call that the next write belongs to.
    if (now < total) goTo(m_record->endOf(m_record->callOf(now)));
  } else if (now > 0) {
    // The start of the call that the last write belongs to, which is the
    // end of the call before.
    goTo(m_record->calls()[m_record->callOf(now - 1)].firstWrite);
  }
}

void RecordViewer::home() { goTo(0); }

void RecordViewer::end() {
  if (m_view == View::replay) goTo(m_record->writes().size());
}

void RecordViewer::togglePlay() {
  if (m_view != View::replay) return;
  if (m_playing) {
    m_playing = false;
    return;
  }
  if (step() == m_record->writes().size()) home();
  m_playing = true;
}

std::size_t RecordViewer::playStride() const {
  return m_record
             ? std::max<std::size_t>(1, m_record->writes().size() / PLAY_TICKS)
             : 1;
}

void RecordViewer::playTick() {
  if (!m_playing) return;
  stepWrites(long(playStride()));
  if (step() == m_record->writes().size()) m_playing = false;
}

const Image* RecordViewer::shown() const {
  switch (m_view) {
    case View::overdraw:
      return m_overdraw.get();
    case View::replay:
      return &m_replay->image();
    default:
      return nullptr;
  }
}

// Needs a record. The member is mutable so that const callers such as title() and readout() can
// have it built on demand.
const WriteHistory& RecordViewer::history() const {
  if (!m_history) m_history = std::make_unique<WriteHistory>(*m_record);
  return *m_history;
}

namespace {

// A plain character pointer, so one side of each + next to it has to be a std::string.
const char* const DASH = " \u2014 ";

std::string pixels(std::size_t count, const char* what) {
  return std::to_string(count) + (count == 1 ? " pixel " : " pixels ") + what;
}

}  // namespace

std::string RecordViewer::title() const {
  std::string title = "dotloom";
  if (m_missing) return title + DASH + "nothing recorded: run a scene first";
  if (m_view == View::picture) return title;
  if (m_view == View::overdraw) {
    title += DASH + std::string("overdraw: ") +
             pixels(history().overwritten(), "written more than once");
  } else {
    const std::size_t now = step();
    title +=
        DASH + std::string("step ") + std::to_string(now) + " of " +
        std::to_string(m_record->writes().size()) + DASH +
        (now == 0
             ? std::string("clear()")
             : WriteRecord::text(m_record->calls()[m_record->callOf(now - 1)]));
  }
  if (!m_record->complete())
    title += DASH + std::string("record incomplete, later writes not kept");
  return title;
}

std::string RecordViewer::readout(unsigned x, unsigned y) const {
  if (!m_record || x >= m_record->width() || y >= m_record->height()) return "";
  const WriteHistory& h = history();
  const std::uint32_t count = h.count(x, y);
  if (count == 0) return "not written";
  const std::string call =
      WriteRecord::text(m_record->calls()[m_record->callOf(h.lastWrite(x, y))]);
  return call + ", written " +
         (count == 1 ? std::string("once") : std::to_string(count) + " times");
}
