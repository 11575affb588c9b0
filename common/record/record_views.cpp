#include "common/record/record_views.h"

#include <algorithm>

#include "common/exercise/expected_picture.h"

WriteHistory::WriteHistory(const WriteRecord& record)
    : m_width(record.width()),
      m_counts(std::size_t(record.width()) * record.height(), 0),
      m_lastWrites(m_counts.size(), NONE) {
  // Both in time for the rows of the entries plus the pixels, rather than
  // for every pixel of every entry: a busy scene writes each pixel
  // thousands of times. Rows get one extra column, which no entry reaches.
  const std::size_t stride = std::size_t(m_width) + 1;
  const auto& writes = record.writes();

  // Each row of an entry adds one from its first pixel on and takes it
  // away after its last; summing along each row gives the counts.
  std::vector<std::int32_t> steps(stride * record.height(), 0);
  for (const WriteRecord::Write& w : writes) {
    record.forEachRow(w, [&](unsigned x0, unsigned x1, unsigned y) {
      ++steps[y * stride + x0];
      --steps[y * stride + x1 + 1];
    });
  }
  for (unsigned y = 0; y < record.height(); ++y) {
    std::int32_t count = 0;
    for (unsigned x = 0; x < m_width; ++x) {
      count += steps[y * stride + x];
      m_counts[std::size_t(y) * m_width + x] = std::uint32_t(count);
      m_overwritten += count > 1;
    }
  }

  // From the last entry back, each row of one takes the pixels that no
  // later one took. next leads from a taken pixel towards the first free
  // one after it in its row, and is shortened on the way (path halving).
  std::vector<std::uint32_t> next(stride * record.height());
  for (std::size_t i = 0; i < next.size(); ++i) next[i] = std::uint32_t(i);
  const auto firstFree = [&next](std::uint32_t i) {
    while (next[i] != i) i = next[i] = next[next[i]];
    return i;
  };
  for (std::size_t i = writes.size(); i-- > 0;) {
    record.forEachRow(writes[i], [&](unsigned x0, unsigned x1, unsigned y) {
      const std::uint32_t row = std::uint32_t(y * stride);
      for (std::uint32_t p = firstFree(row + x0); p <= row + x1;
           p = firstFree(p)) {
        m_lastWrites[std::size_t(y) * m_width + (p - row)] = std::uint32_t(i);
        next[p] = p + 1;
      }
    });
  }
}

const rgba8 OVERDRAW_COLORS[4] = {{255, 255, 255, 255},
                                  {70, 130, 220, 255},
                                  {250, 200, 60, 255},
                                  {215, 48, 39, 255}};

Image overdrawPicture(const WriteRecord& record, const WriteHistory& history) {
  Image picture(record.width(), record.height());
  for (unsigned y = 0; y < picture.height(); ++y)
    for (unsigned x = 0; x < picture.width(); ++x)
      picture.put(x, y, OVERDRAW_COLORS[std::min(history.count(x, y), 3u)]);
  return picture;
}

ReplayPicture::ReplayPicture(const WriteRecord& record, std::size_t interval)
    : m_record(record),
      m_interval(interval > 0
                     ? interval
                     : std::max(MIN_INTERVAL,
                                record.writes().size() / MAX_SNAPSHOTS + 1)),
      m_image(record.width(), record.height()) {}

void ReplayPicture::go(std::uint64_t step) {
  step = std::min(step, m_record.steps());
  if (step < m_at.step) {
    // The last snapshot at or before the step, or the cleared image.
    std::size_t k = m_snapshots.size();
    while (k > 0 && m_snapshots[k - 1].position.step > step) --k;
    if (k == 0) {
      m_image.clear();
      m_at = {0, 0, 0, 0};
    } else {
      m_image = m_snapshots[k - 1].image;
      m_at = m_snapshots[k - 1].position;
    }
  }
  const auto& writes = m_record.writes();
  while (m_at.step < step) {
    while (m_record.endOf(m_at.call) <= m_at.entry) ++m_at.call;
    const std::uint64_t left = writes[m_at.entry].steps() - m_at.offset;
    draw(std::min(left, step - m_at.step));
    if (m_at.offset < writes[m_at.entry].steps()) continue;
    ++m_at.entry;
    m_at.offset = 0;
    if (m_at.entry % m_interval == 0 &&
        m_at.entry / m_interval > m_snapshots.size())
      m_snapshots.push_back({m_image, m_at});
  }
}

void ReplayPicture::draw(std::uint64_t n) {
  const WriteRecord::Write& w = m_record.writes()[m_at.entry];
  const rgba8& color = m_record.calls()[m_at.call].color;
  m_record.forEachStep(w, m_at.offset, n,
                       [&](unsigned x0, unsigned x1, unsigned y) {
                         m_image.fillSpan(x0, x1, y, color);
                       });
  m_at.offset += n;
  m_at.step += n;
}

ReplayPicture::PixelState ReplayPicture::pixel(unsigned x, unsigned y) const {
  PixelState state{0, WriteHistory::NONE};
  const auto& writes = m_record.writes();
  for (std::size_t i = 0; i <= m_at.entry && i < writes.size(); ++i) {
    // The entry being drawn counts its first `offset` steps.
    const WriteRecord::Write& w = writes[i];
    const std::uint64_t times = m_record.timesWritten(
        w, x, y, i < m_at.entry ? w.steps() : m_at.offset);
    if (times > 0) {
      state.count += std::uint32_t(times);
      state.lastWrite = std::uint32_t(i);
    }
  }
  return state;
}

RecordViewer::RecordViewer() = default;
RecordViewer::~RecordViewer() = default;

void RecordViewer::setRecord(std::unique_ptr<WriteRecord> record) {
  leave();
  m_history.reset();
  m_overdraw.reset();
  m_replay.reset();
  m_expected.reset();
  m_difference.reset();
  m_record = record && record->started() ? std::move(record) : nullptr;
}

std::unique_ptr<WriteRecord> RecordViewer::takeRecord() {
  std::unique_ptr<WriteRecord> record = std::move(m_record);
  setRecord(nullptr);
  return record;
}

bool RecordViewer::enter(View view) {
  leave();
  if (!m_record) {
    m_missing = true;
    return false;
  }
  m_view = view;
  return true;
}

void RecordViewer::toggleOverdraw() {
  if (m_view == View::overdraw) return leave();
  if (!enter(View::overdraw)) return;
  if (!m_overdraw)
    m_overdraw = std::make_unique<Image>(overdrawPicture(*m_record, history()));
}

void RecordViewer::toggleReplay() {
  if (m_view == View::replay) return leave();
  if (!enter(View::replay)) return;
  if (!m_replay) m_replay = std::make_unique<ReplayPicture>(*m_record);
  m_replay->go(m_record->steps());
}

void RecordViewer::toggleExpected() {
  if (m_view == View::expected) return leave();
  if (enter(View::expected)) expected();
}

void RecordViewer::toggleDifference() {
  if (m_view == View::difference) return leave();
  if (enter(View::difference)) difference();
}

void RecordViewer::leave() {
  m_view = View::picture;
  m_playing = false;
  m_missing = false;
}

std::uint64_t RecordViewer::step() const {
  return m_view == View::replay ? m_replay->step() : 0;
}

void RecordViewer::goTo(std::uint64_t step) {
  if (m_view == View::replay) m_replay->go(step);
}

void RecordViewer::stepWrites(long delta) {
  if (m_view != View::replay) return;
  const std::uint64_t now = step();
  const std::uint64_t back = std::uint64_t(-std::min(delta, 0L));
  goTo(delta < 0 ? now - std::min(now, back) : now + std::uint64_t(delta));
}

void RecordViewer::stepCalls(int delta) {
  if (m_view != View::replay || delta == 0) return;
  const std::uint64_t now = step();
  if (delta > 0) {
    // The end of the call that the next write belongs to.
    if (now < m_record->steps())
      goTo(m_record->stepEndOf(m_record->callOfStep(now)));
  } else if (now > 0) {
    // The start of the call that the last write belongs to, which is the
    // end of the call before.
    goTo(m_record->calls()[m_record->callOfStep(now - 1)].firstStep);
  }
}

void RecordViewer::home() { goTo(0); }

void RecordViewer::end() {
  if (m_view == View::replay) goTo(m_record->steps());
}

void RecordViewer::togglePlay() {
  if (m_view != View::replay) return;
  if (m_playing) {
    m_playing = false;
    return;
  }
  if (step() == m_record->steps()) home();
  m_playing = true;
}

std::uint64_t RecordViewer::playStride() const {
  return m_record ? std::max<std::uint64_t>(1, m_record->steps() / PLAY_TICKS)
                  : 1;
}

void RecordViewer::playTick() {
  if (!m_playing) return;
  goTo(step() + playStride());
  if (step() == m_record->steps()) m_playing = false;
}

const Image* RecordViewer::shown() const {
  switch (m_view) {
    case View::overdraw:
      return m_overdraw.get();
    case View::replay:
      return &m_replay->image();
    case View::expected:
      return &m_expected->image();
    case View::difference:
      return &m_difference->image();
    default:
      return nullptr;
  }
}

const WriteHistory& RecordViewer::history() const {
  if (!m_history) m_history = std::make_unique<WriteHistory>(*m_record);
  return *m_history;
}

const ExpectedPicture& RecordViewer::expected() const {
  if (!m_expected) m_expected = std::make_unique<ExpectedPicture>(*m_record);
  return *m_expected;
}

const Difference& RecordViewer::difference() const {
  if (!m_difference)
    m_difference = std::make_unique<Difference>(*m_record, history());
  return *m_difference;
}

std::string RecordViewer::callText(std::uint32_t call) const {
  return call == ExpectedPicture::NONE
             ? std::string()
             : WriteRecord::text(m_record->calls()[call]);
}

namespace {

const char* const DASH = " \u2014 ";

std::string pixels(std::size_t count, const char* what) {
  return std::to_string(count) + (count == 1 ? " pixel " : " pixels ") + what;
}

std::string times(std::uint32_t count) {
  return count == 1 ? std::string("once") : std::to_string(count) + " times";
}

}  // namespace

std::string RecordViewer::title() const {
  std::string title = "dotloom";
  if (m_missing) return title + DASH + "nothing recorded: run a scene first";
  switch (m_view) {
    case View::picture:
      return title;
    case View::overdraw:
      title += DASH + std::string("overdraw: ") +
               pixels(history().overwritten(), "written more than once");
      break;
    case View::replay: {
      const std::uint64_t now = step();
      title +=
          DASH + std::string("step ") + std::to_string(now) + " of " +
          std::to_string(m_record->steps()) + DASH +
          (now == 0 ? std::string("clear()")
                    : WriteRecord::text(
                          m_record->calls()[m_record->callOfStep(now - 1)]));
      break;
    }
    case View::expected:
      title += DASH +
               std::string("expected: the calls as the definitions draw them");
      if (!m_expected->complete())
        title += DASH + std::string("some calls' writes not kept");
      break;
    case View::difference:
      title += DASH + std::string("difference: ") +
               std::to_string(m_difference->missing()) + " missing, " +
               std::to_string(m_difference->extra()) + " extra, " +
               std::to_string(m_difference->twice()) + " written twice";
      break;
  }
  if (!m_record->complete())
    title += DASH + std::string("record incomplete, later writes not kept");
  return title;
}

std::string RecordViewer::readout(unsigned x, unsigned y,
                                  const rgba8& shown) const {
  std::string text = "x " + std::to_string(x) + ", y " + std::to_string(y);
  const bool inRecord =
      m_record && x < m_record->width() && y < m_record->height();
  const bool unkept = inRecord && m_record->unkept(x, y);
  if (m_view == View::overdraw || m_view == View::difference) {
    if (!inRecord) return text;
    if (unkept) return text + DASH + "not recorded (record full)";
    const std::uint32_t count = history().count(x, y);
    const std::string written =
        count == 0 ? std::string("not written") : "written " + times(count);
    if (m_view == View::overdraw) return text + DASH + written;
    switch (difference().mark(x, y)) {
      case check::Mark::right: {
        const std::string reason = difference().reason(x, y);
        return text + DASH + written + (reason.empty() ? "" : DASH + reason);
      }
      case check::Mark::empty:
        return text + DASH + written;
      default:
        return text + DASH + difference().verdict(x, y);
    }
  }
  text += DASH + std::string("rgba ") + std::to_string(shown.r) + ' ' +
          std::to_string(shown.g) + ' ' + std::to_string(shown.b) + ' ' +
          std::to_string(shown.a);
  if (!inRecord) return text;
  if (m_view == View::expected) {
    const std::uint32_t wanted = expected().count(x, y);
    if (wanted == 0) return text + DASH + "not written";
    return text + DASH + callText(expected().lastCall(x, y)) + ", written " +
           times(wanted);
  }
  text += DASH + pixelHistory(x, y);
  if (m_view == View::replay && !unkept) {
    const std::string verdict = difference().verdict(x, y);
    if (!verdict.empty()) text += DASH + verdict;
  }
  return text;
}

std::string RecordViewer::pixelHistory(unsigned x, unsigned y) const {
  const bool replay = m_view == View::replay;
  // Past the end of the record nothing tells what wrote it.
  if (m_record->unkept(x, y) && (!replay || step() == m_record->steps()))
    return "not recorded (record full)";
  std::uint32_t count, last;
  if (replay) {
    const ReplayPicture::PixelState state = m_replay->pixel(x, y);
    count = state.count;
    last = state.lastWrite;
  } else {
    count = history().count(x, y);
    last = history().lastWrite(x, y);
  }
  if (count == 0) return replay ? "not written yet" : "not written";
  return WriteRecord::text(m_record->calls()[m_record->callOf(last)]) +
         ", written " + times(count);
}
