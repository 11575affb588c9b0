#pragma once

// The window rebuilding itself while the learner writes: it watches the
// exercise file (common/rasterizer2d.cpp) and on every save builds its own
// target in its build folder, then goes on as the new program with what
// the learner was looking at (the scene with its seed, the view, the zoom
// and pan, the playground, the window's size and place). A compile error
// keeps the old program running with the first error over the picture; a
// new primitive that writes outside the image, which ends a program, gets
// the window back with the same state, naming the call.

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QRect>
#include <QString>
#include <cstdint>
#include <optional>

#include "common/exercise/cases.h"
#include "common/image_widget.h"

class QFileSystemWatcher;
class QProcess;
class QTimer;

// Where this program was built, fixed when it was built: the exercise
// file, the build folder and the command that builds it. None for a copy
// that does not run from its build folder (an installed one).
struct BuildPlace {
  QString exercise;
  QString buildFolder;
  QString cmake;
  QString config;  // for the build folders that hold several
  QString program;
  // Whether it watches from the start: the learn preset's build does.
  bool watchFromStart = false;
};
std::optional<BuildPlace> buildPlace();

// What the learner looks at, passed to the rebuilt program as one
// argument.
struct LiveState {
  QString scene;  // the label of the last scene, or ""
  std::uint32_t seed = 0;
  ImageWidget::ViewState view;
  QRect geometry;  // the window's drawing area on the screen
  bool watching = true;
  bool playground = false;
  check::Call call{check::Shape::line, {}};  // the playground's
  QByteArray built;  // the hash of the exercise file last built
};
QByteArray encodeState(const LiveState& state);
std::optional<LiveState> decodeState(const QByteArray& text);

// The first error of a build's log, as "FILE, line N: MESSAGE", FILE
// relative to `root` where it lies inside; the first line that speaks of
// an error when none names a file and line (a failed link); "" for none.
QString firstError(const QString& log, const QString& root);

// Lives as long as the window. Keys: L turns watching on and off.
class LiveRebuild : public QObject {
 public:
  LiveRebuild(ImageWidget& window, const BuildPlace& place);
  ~LiveRebuild() override;

  // Goes on from a state another run handed over; `outside` names the
  // call that wrote outside the image and ended it ("" for a rebuild).
  // Call before the window shows.
  void restore(const LiveState& state, const QString& outside);

  bool watching() const { return m_watching; }
  void setWatching(bool on);

  // Around every scene: its seed is chosen (or the one restored) and kept.
  void sceneStarts(const char* label);

 private:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void watchFile();
  void changed();
  // Builds the program from the exercise file whose hash is `hash`.
  void build(const QByteArray& hash);
  void built();
  void replace();
  LiveState state() const;
  // Keeps the state ready for a failed check, which can no longer make it.
  void prepareForFailure();
  void showStatus();

  ImageWidget& m_window;
  BuildPlace m_place;
  bool m_watching = false;
  QFileSystemWatcher* m_watcher = nullptr;
  QTimer* m_settle = nullptr;  // a save is often several writes
  QProcess* m_build = nullptr;
  QDateTime m_running;  // when the program running was built
  bool m_failed = false;
  QByteArray m_built;  // the hash of the file this program was built from
  QByteArray m_building;
  QString m_scene;
  std::uint32_t m_seed = 0;
  std::optional<std::uint32_t> m_nextSeed;
  std::optional<LiveState> m_restoring;
  // The view handed over by a program that ended before its scene ran.
  std::optional<ImageWidget::ViewState> m_keptView;
};

// The one of main, or null (tests open the window without one).
extern LiveRebuild* liveRebuild;
