#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/image.h"
#include "common/write_record.h"

// How often each pixel of a record was written, and by which write last.
class WriteHistory {
 public:
  static constexpr std::uint32_t NONE = UINT32_MAX;

  explicit WriteHistory(const WriteRecord& record);

  std::uint32_t count(unsigned x, unsigned y) const {
    return m_counts[x + y * m_width];
  }
  // The index of the last write that covered the pixel, or NONE.
  std::uint32_t lastWrite(unsigned x, unsigned y) const {
    return m_lastWrites[x + y * m_width];
  }
  // Pixels written more than once.
  std::size_t overwritten() const { return m_overwritten; }

 private:
  unsigned m_width;
  std::vector<std::uint32_t> m_counts;
  std::vector<std::uint32_t> m_lastWrites;
  std::size_t m_overwritten = 0;
};

// The overdraw map's colours for pixels written 0, 1, 2, and 3 or more
// times: white as the cleared image, blue, yellow, red.
extern const rgba8 OVERDRAW_COLORS[4];
Image overdrawPicture(const WriteRecord& record, const WriteHistory& history);

// The picture a record shows after its first `step` writes: the cleared
// image with those writes made again. Steps forward add writes; a step back
// starts again from the last snapshot before it, taken on the way forward
// every `interval` writes. The automatic interval keeps at most
// MAX_SNAPSHOTS of them, so that a step back redoes at most an eighth of a
// busy record.
class ReplayPicture {
 public:
  static constexpr std::size_t MAX_SNAPSHOTS = 8;
  static constexpr std::size_t MIN_INTERVAL = 4096;

  // An interval of 0 chooses one from the record's size.
  explicit ReplayPicture(const WriteRecord& record, std::size_t interval = 0);

  void go(std::size_t step);
  std::size_t step() const { return m_step; }
  const Image& image() const { return m_image; }

 private:
  struct Snapshot {
    Image image;
    std::size_t call;
  };

  const WriteRecord& m_record;
  const std::size_t m_interval;
  Image m_image;
  std::size_t m_step = 0;
  std::size_t m_call = 0;  // the call of write m_step, once there is one
  // Snapshot k is the picture at step (k + 1) * m_interval.
  std::vector<Snapshot> m_snapshots;
};

// The views of the last scene's record that the window offers instead of
// the picture, with their titles, free of any window so that they can be
// driven and checked alone.
class RecordViewer {
 public:
  enum class View { picture, overdraw, replay };

  // A replay plays in about PLAY_TICKS ticks, at least one write a tick.
  static constexpr int PLAY_INTERVAL_MS = 16;
  static constexpr std::size_t PLAY_TICKS = 250;

  RecordViewer();
  ~RecordViewer();

  // Takes the record of a scene that just ran (a record that never started
  // counts as none) and shows the picture; null drops the record.
  void setRecord(std::unique_ptr<WriteRecord> record);
  const WriteRecord* record() const { return m_record.get(); }

  View view() const { return m_view; }
  // Each toggles its view on, or back to the picture; without a record
  // they only say so in the title.
  void toggleOverdraw();
  void toggleReplay();
  // Back to the picture.
  void leave();

  // Replay only; every step stays within 0 ... the number of writes.
  void stepWrites(long delta);
  // To the end of the current call, or of the one before.
  void stepCalls(int delta);
  void home();
  void end();
  // Space: starts playing (from step 0 when at the end) or pauses.
  void togglePlay();
  bool playing() const { return m_playing; }
  // Advances by playStride(); stops playing at the end.
  void playTick();
  std::size_t playStride() const;
  std::size_t step() const;

  // What the window shows instead of the picture, or null for the picture.
  const Image* shown() const;
  // "dotloom — step 3 of 383 — line(106, 76, 166, 86)"; "dotloom" for the
  // picture.
  std::string title() const;
  // "line(106, 76, 166, 86), written once" for pixel (x, y) of the record;
  // empty without a record or outside it.
  std::string readout(unsigned x, unsigned y) const;

 private:
  const WriteHistory& history() const;
  void goTo(std::size_t step);

  std::unique_ptr<WriteRecord> m_record;
  mutable std::unique_ptr<WriteHistory> m_history;  // made when first asked
  std::unique_ptr<Image> m_overdraw;
  std::unique_ptr<ReplayPicture> m_replay;
  View m_view = View::picture;
  bool m_playing = false;
  bool m_missing = false;  // a view was asked for without a record
};
