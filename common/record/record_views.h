#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/image.h"
#include "common/record/write_record.h"

class ExpectedPicture;
class Difference;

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
// every `interval` entries of the record. The automatic interval keeps at
// most MAX_SNAPSHOTS of them, so that a step back redoes at most an eighth
// of a busy record.
class ReplayPicture {
 public:
  static constexpr std::size_t MAX_SNAPSHOTS = 8;
  static constexpr std::size_t MIN_INTERVAL = 4096;

  // An interval of 0 chooses one from the record's size.
  explicit ReplayPicture(const WriteRecord& record, std::size_t interval = 0);

  void go(std::uint64_t step);
  std::uint64_t step() const { return m_at.step; }
  const Image& image() const { return m_image; }

  // Pixel (x, y) as the first step() writes left it: how often they wrote
  // it, and the entry of the last of them (WriteHistory::NONE: none).
  struct PixelState {
    std::uint32_t count;
    std::uint32_t lastWrite;
  };
  PixelState pixel(unsigned x, unsigned y) const;

 private:
  // Where the replay stands: entries before `entry` are drawn, and the
  // first `offset` pixels of a run at `entry`.
  struct Position {
    std::uint64_t step;
    std::size_t entry;
    std::uint64_t offset;
    std::size_t call;  // the call of `entry`, once there is one
  };
  struct Snapshot {
    Image image;
    Position position;
  };
  // Draws the next n writes of the entry at the position.
  void draw(std::uint64_t n);

  const WriteRecord& m_record;
  const std::size_t m_interval;
  Image m_image;
  Position m_at{0, 0, 0, 0};
  // Snapshot k is the picture at entry (k + 1) * m_interval.
  std::vector<Snapshot> m_snapshots;
};

// The views of the last scene's record that the window offers instead of
// the picture, with their titles and the readout of a pixel in each, free
// of any window so that they can be driven and checked alone.
class RecordViewer {
 public:
  enum class View { picture, overdraw, replay, expected, difference };

  // A replay plays in about PLAY_TICKS ticks, at least one write a tick.
  static constexpr int PLAY_INTERVAL_MS = 16;
  static constexpr std::uint64_t PLAY_TICKS = 250;

  RecordViewer();
  ~RecordViewer();

  // Takes the record of a scene that just ran (a record that never started
  // counts as none) and shows the picture; null drops the record.
  void setRecord(std::unique_ptr<WriteRecord> record);
  const WriteRecord* record() const { return m_record.get(); }
  // Gives the record back, views dropped, so that its memory can record
  // the next scene.
  std::unique_ptr<WriteRecord> takeRecord();

  View view() const { return m_view; }
  // Each toggles its view on, or back to the picture; without a record
  // they only say so in the title.
  void toggleOverdraw();
  void toggleReplay();
  // The calls as the exercise definitions draw them, and where the
  // picture differs from that (common/exercise/expected_picture.h).
  void toggleExpected();
  void toggleDifference();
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
  std::uint64_t playStride() const;
  std::uint64_t step() const;

  // What the window shows instead of the picture, or null for the picture.
  const Image* shown() const;
  // The view's state: "dotloom — step 3 of 383 — line(106, 76, 166, 86)";
  // "dotloom" for the picture.
  std::string title() const;
  // What the view tells of pixel (x, y), whose colour on screen is
  // `shown`: "x 106, y 76 — rgba 67 174 159 255 — line(106, 76, 166, 86),
  // written once" for the picture, "x 106, y 76 — written 3 times" for the
  // overdraw map; in the replay, the pixel as the replayed writes left it
  // and, when the finished picture has it wrong, the judge's verdict; in
  // the expected picture, what the definitions write there; in the
  // difference, the judge's verdict and the reason dotloom-check gives for
  // it ("extra: pixel (9, 1) lies on a right edge").
  std::string readout(unsigned x, unsigned y, const rgba8& shown) const;

 private:
  const WriteHistory& history() const;
  const ExpectedPicture& expected() const;
  const Difference& difference() const;
  void goTo(std::uint64_t step);
  // Leaves the view shown for `view`; false without a record.
  bool enter(View view);
  // The call as written in code, or "" for none.
  std::string callText(std::uint32_t call) const;
  // "line(106, 76, 166, 86), written once", "not written" (the finished
  // record) or "not written yet" (the replay).
  std::string pixelHistory(unsigned x, unsigned y) const;

  std::unique_ptr<WriteRecord> m_record;
  mutable std::unique_ptr<WriteHistory> m_history;  // made when first asked
  std::unique_ptr<Image> m_overdraw;
  std::unique_ptr<ReplayPicture> m_replay;
  mutable std::unique_ptr<ExpectedPicture> m_expected;  // made when first asked
  mutable std::unique_ptr<Difference> m_difference;     // made when first asked
  View m_view = View::picture;
  bool m_playing = false;
  bool m_missing = false;  // a view was asked for without a record
};
