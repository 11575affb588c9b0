#include "dotloom/live_rebuild.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <iostream>
#include <iterator>
#include <random>
#include <string>

#include "common/rasterizer2d.h"
#include "common/record/write_record.h"
#include "common/util.h"
#include "platform/replace_process.h"

LiveRebuild* liveRebuild = nullptr;

namespace {

// A save usually comes as a truncation and a write, or a new file renamed
// over the old one: the build starts once the file has been quiet this
// long.
const int SETTLE_MS = 100;

const char* const VIEWS[] = {"picture", "overdraw", "replay", "expected",
                             "difference"};

QByteArray hashOf(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
      .toHex();
}

// What a failed check needs to hand the state on, made before it happens:
// the check ends the program from inside any code, where nothing can be
// allocated or asked of Qt.
struct Failure {
  bool armed = false;
  std::string program;
  std::string state;
  char call[256] = "";
};
Failure failure;

// Appends text to `to`, within `end`, in a signal handler: no library
// call formats there safely.
char* append(char* to, const char* end, const char* text) {
  while (*text && to + 1 < end) *to++ = *text++;
  *to = '\0';
  return to;
}
char* append(char* to, const char* end, int value) {
  char digits[16];
  char* d = digits + sizeof digits;
  *--d = '\0';
  unsigned magnitude = value < 0 ? 0u - unsigned(value) : unsigned(value);
  do *--d = char('0' + magnitude % 10);
  while (magnitude /= 10);
  if (value < 0) *--d = '-';
  return append(to, end, d);
}

void onAbort() {
  // Only a failed pixel check of a drawing ends in a new window: the call
  // that wrote outside is the last one the record heard of. Any other
  // abort goes on.
  const WriteRecord* record = Rasterizer2D::activeRecord();
  if (!failure.armed || !record || record->calls().empty()) return;
  failure.armed = false;
  const WriteRecord::Call& c = record->calls().back();
  char* const end = failure.call + sizeof failure.call;
  char* at = append(append(failure.call, end, c.name), end, "(");
  for (int i = 0; i < c.argCount; ++i)
    at = append(append(at, end, i ? ", " : ""), end, c.args[i]);
  append(at, end, ")");
  const char* const argv[] = {failure.program.c_str(),
                              "--live-state",
                              failure.state.c_str(),
                              "--outside",
                              failure.call,
                              nullptr};
  platform::replaceProcess(failure.program.c_str(), argv);
}

}  // namespace

std::optional<BuildPlace> buildPlace() {
#ifdef DOTLOOM_BUILD_FOLDER
  BuildPlace place;
  place.exercise = QStringLiteral(DOTLOOM_EXERCISE);
  place.buildFolder = QStringLiteral(DOTLOOM_BUILD_FOLDER);
  place.cmake = QStringLiteral(DOTLOOM_CMAKE);
  place.config = QStringLiteral(DOTLOOM_BUILD_CONFIG);
  place.program = QStringLiteral(DOTLOOM_PROGRAM);
  place.watchFromStart = DOTLOOM_WATCH_FROM_START;
  // Only the program in its own build folder: a copy elsewhere would build
  // one it does not run.
  const QString running =
      QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
  if (running.isEmpty() ||
      running != QFileInfo(place.program).canonicalFilePath() ||
      !QFileInfo(place.exercise).isFile())
    return std::nullopt;
  place.program = running;
  return place;
#else
  return std::nullopt;
#endif
}

QByteArray encodeState(const LiveState& state) {
  QJsonObject o;
  o["scene"] = state.scene;
  o["seed"] = qint64(state.seed);
  o["view"] = VIEWS[int(state.view.view)];
  o["step"] = qint64(state.view.step);
  o["zoom"] = state.view.zoom;
  o["panX"] = state.view.panX;
  o["panY"] = state.view.panY;
  const QRect& g = state.geometry;
  o["geometry"] = QJsonArray{g.x(), g.y(), g.width(), g.height()};
  o["watching"] = state.watching;
  o["playground"] = state.playground;
  o["call"] = QString::fromStdString(check::describe(state.call));
  o["built"] = QString::fromLatin1(state.built);
  return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<LiveState> decodeState(const QByteArray& text) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(text, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject())
    return std::nullopt;
  const QJsonObject o = document.object();
  LiveState state;
  state.scene = o["scene"].toString();
  state.seed = std::uint32_t(o["seed"].toDouble());
  for (int i = 0; i < int(std::size(VIEWS)); ++i)
    if (o["view"].toString() == VIEWS[i])
      state.view.view = RecordViewer::View(i);
  state.view.step = std::uint64_t(o["step"].toDouble());
  state.view.zoom = o["zoom"].toInt(PixelView::DEFAULT_ZOOM);
  state.view.panX = o["panX"].toInt();
  state.view.panY = o["panY"].toInt();
  const QJsonArray g = o["geometry"].toArray();
  if (g.size() == 4)
    state.geometry =
        QRect(g[0].toInt(), g[1].toInt(), g[2].toInt(), g[3].toInt());
  state.watching = o["watching"].toBool(true);
  state.playground = o["playground"].toBool();
  if (!check::parseCall(o["call"].toString().toStdString(), state.call).empty())
    state.playground = false;
  state.built = o["built"].toString().toLatin1();
  return state;
}

QString firstError(const QString& log, const QString& root) {
  // GCC and Clang: "FILE:LINE:COLUMN: error: MESSAGE"; MSVC: "FILE(LINE):
  // error C2143: MESSAGE".
  static const QRegularExpression located(QStringLiteral(
      "^(.+?)(?::(\\d+)(?::\\d+)?|\\((\\d+)(?:,\\d+)?\\)) ?: (?:fatal )?"
      "error(?: [A-Z]+\\d+)?: (.*)$"));
  static const QRegularExpression anyError(
      QStringLiteral("\\berror\\b"), QRegularExpression::CaseInsensitiveOption);
  const QStringList lines = log.split('\n');
  const QDir top(root);
  for (const QString& raw : lines) {
    const QString line = raw.trimmed();
    const QRegularExpressionMatch m = located.match(line);
    if (!m.hasMatch()) continue;
    QString file = QDir::cleanPath(m.captured(1));
    const QString relative = top.relativeFilePath(file);
    if (QFileInfo(file).isAbsolute() && !relative.startsWith(".."))
      file = relative;
    const QString number =
        m.captured(2).isEmpty() ? m.captured(3) : m.captured(2);
    return file + ", line " + number + ": " + m.captured(4);
  }
  for (const QString& raw : lines)
    if (anyError.match(raw).hasMatch() &&
        !raw.startsWith("ninja: build stopped") && !raw.startsWith("FAILED:"))
      return raw.trimmed();
  return {};
}

LiveRebuild::LiveRebuild(ImageWidget& window, const BuildPlace& place)
    : QObject(&window), m_window(window), m_place(place) {
  m_settle = new QTimer(this);
  m_settle->setSingleShot(true);
  m_settle->setInterval(SETTLE_MS);
  connect(m_settle, &QTimer::timeout, this, [this] { changed(); });
  m_watcher = new QFileSystemWatcher(this);
  const auto saved = [this] {
    watchFile();
    if (m_watching) m_settle->start();
  };
  connect(m_watcher, &QFileSystemWatcher::fileChanged, this, saved);
  connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, saved);
  m_built = hashOf(m_place.exercise);
  m_running = QFileInfo(m_place.program).lastModified();
  failure.program = m_place.program.toStdString();
  platform::whenAborting(onAbort);
  window.installEventFilter(this);
  setWatching(m_place.watchFromStart);
}

LiveRebuild::~LiveRebuild() {
  failure.armed = false;
  if (m_build) {
    m_build->disconnect(this);
    m_build->kill();
    m_build->waitForFinished();
  }
}

void LiveRebuild::setWatching(bool on) {
  m_watching = on;
  if (on) {
    m_watcher->addPath(m_place.exercise);
    m_watcher->addPath(QFileInfo(m_place.exercise).path());
  } else if (!m_watcher->files().isEmpty() ||
             !m_watcher->directories().isEmpty()) {
    m_watcher->removePaths(m_watcher->files() + m_watcher->directories());
  }
  showStatus();
  prepareForFailure();
  // Turned on after a save, or restored after one that came during the
  // restart: the file is not what this program was built from.
  if (on && hashOf(m_place.exercise) != m_built) m_settle->start();
}

void LiveRebuild::showStatus() {
  QString status;
  if (m_build)
    status = QStringLiteral("building...");
  else if (m_failed)
    status = QStringLiteral("build failed");
  else if (m_watching)
    status = QStringLiteral("live");
  m_window.setStatus(status);
}

void LiveRebuild::sceneStarts(const char* label) {
  m_scene = QString::fromUtf8(label);
  m_keptView.reset();
  m_seed = m_nextSeed ? *m_nextSeed : std::random_device()();
  m_nextSeed.reset();
  seedRandom(m_seed);
  prepareForFailure();
}

void LiveRebuild::watchFile() {
  // A file renamed over the old one is a new file to watch; the watcher
  // forgets the old one at a time of its own, so look each time.
  if (m_watching && !m_watcher->files().contains(m_place.exercise))
    m_watcher->addPath(m_place.exercise);
}

void LiveRebuild::changed() {
  watchFile();
  // A build under way looks at the file again when it ends.
  if (!m_watching || m_build) return;
  const QByteArray hash = hashOf(m_place.exercise);
  if (hash == m_built) {
    // Back to the code this program runs.
    if (m_failed) {
      m_failed = false;
      m_window.setNote({});
      showStatus();
    }
    return;
  }
  build(hash);
}

void LiveRebuild::build(const QByteArray& hash) {
  m_building = hash;
  m_window.setNote({});  // shown until the next save
  m_build = new QProcess(this);
  m_build->setProcessChannelMode(QProcess::MergedChannels);
  m_build->setWorkingDirectory(m_place.buildFolder);
  QStringList args = {"--build", m_place.buildFolder, "--target", "dotloom"};
  if (!m_place.config.isEmpty()) args << "--config" << m_place.config;
  connect(m_build,
          QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
          [this] { built(); });
  connect(m_build, &QProcess::errorOccurred, this,
          [this](QProcess::ProcessError e) {
            if (e == QProcess::FailedToStart) built();
          });
  m_build->start(m_place.cmake, args);
  m_failed = false;
  showStatus();
}

void LiveRebuild::built() {
  QProcess* process = m_build;
  m_build = nullptr;
  process->deleteLater();
  const bool ok = process->error() != QProcess::FailedToStart &&
                  process->exitStatus() == QProcess::NormalExit &&
                  process->exitCode() == 0;
  if (!m_watching) return showStatus();
  // Saved again while it built: that one counts.
  const QByteArray hash = hashOf(m_place.exercise);
  const bool savedSince = hash != m_building;
  if (!ok) {
    const QString log = QString::fromLocal8Bit(process->readAll());
    std::cerr << log.toStdString();
    if (process->error() == QProcess::FailedToStart)
      std::cerr << "dotloom: cannot run " << m_place.cmake.toStdString()
                << "\n";
    m_failed = true;
    QString error = firstError(
        log, QDir::cleanPath(QFileInfo(m_place.exercise).path() + "/.."));
    if (error.isEmpty())
      error = QStringLiteral("see the log on standard error");
    std::cerr << "dotloom: build failed: " << error.toStdString() << std::endl;
    if (savedSince) return build(hash);
    m_window.setNote(QStringLiteral("build failed: ") + error +
                     QStringLiteral("\nthe picture is still the old code's"));
    return showStatus();
  }
  m_built = m_building;
  if (savedSince) {
    // Saved while it compiled, the file can be older than what was built
    // from it, and the build tool would take it for built: make it the
    // newer, as a save after the build would have.
    QFile file(m_place.exercise);
    if (file.open(QIODevice::ReadWrite) &&
        file.fileTime(QFileDevice::FileModificationTime) <
            QFileInfo(m_place.program).lastModified())
      file.setFileTime(QDateTime::currentDateTime(),
                       QFileDevice::FileModificationTime);
    return build(hash);
  }
  // Nothing to restart into while the program is the one running (a
  // build of an unchanged file, or of one already built).
  if (QFileInfo(m_place.program).lastModified() == m_running)
    return showStatus();
  replace();
}

LiveState LiveRebuild::state() const {
  LiveState s;
  s.scene = m_scene;
  s.seed = m_seed;
  s.view = m_keptView ? *m_keptView : m_window.viewState();
  s.geometry = m_window.geometry();
  s.watching = m_watching;
  s.playground = m_window.inPlayground();
  s.call = m_window.playground().call();
  s.built = m_built;
  return s;
}

void LiveRebuild::prepareForFailure() {
  // While restoring, the state is the one handed over, not yet shown.
  failure.state =
      encodeState(m_restoring ? *m_restoring : state()).toStdString();
  failure.armed = m_watching;
}

void LiveRebuild::replace() {
  failure.armed = false;
  const std::string program = m_place.program.toStdString();
  const std::string text = encodeState(state()).toStdString();
  const char* const argv[] = {program.c_str(), "--live-state", text.c_str(),
                              nullptr};
  std::cout.flush();
  std::cerr.flush();
  platform::replaceProcess(program.c_str(), argv);
  m_window.setNote(QStringLiteral("cannot start the rebuilt ") +
                   m_place.program);
  prepareForFailure();
}

void LiveRebuild::restore(const LiveState& state, const QString& outside) {
  // The drawing area where it was: saved geometry would place the frame,
  // which a window without a manager does not have.
  if (state.geometry.isValid()) m_window.setGeometry(state.geometry);
  m_built = state.built;
  m_scene = state.scene;
  m_seed = state.seed;
  const LiveState kept = state;
  m_restoring = kept;
  setWatching(kept.watching);
  m_window.whenSized([this, kept, outside] {
    ImageWidget::ViewState view = kept.view;
    view.view = RecordViewer::View::picture;
    m_window.applyViewState(view);  // the zoom and pan, for the scene
    if (outside.isEmpty() && !kept.scene.isEmpty()) {
      for (QPushButton* button : m_window.findChildren<QPushButton*>())
        if (button->text() == kept.scene) {
          m_nextSeed = kept.seed;
          button->click();
        }
      m_window.applyViewState(kept.view);
    }
    if (!outside.isEmpty()) {
      // Nothing of this program's exercise runs again: the view waits for
      // the scene to run in the next program.
      m_window.holdPlayground(true);
      m_keptView = kept.view;
    }
    if (kept.playground && !m_window.openPlayground(kept.call))
      m_window.startPlayground(kept.call.shape);
    if (!outside.isEmpty())
      m_window.setNote(
          outside +
          QStringLiteral(" wrote outside the image, which ended the program "
                         "(the failed check is on standard error).\nSave "
                         "the exercise to try again."));
    m_restoring.reset();
    prepareForFailure();
  });
}

bool LiveRebuild::eventFilter(QObject*, QEvent* e) {
  switch (e->type()) {
    case QEvent::KeyPress:
      if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_L) {
        setWatching(!m_watching);
        return true;
      }
      break;
    case QEvent::KeyRelease:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Resize:
    case QEvent::Move:
      if (m_watching) prepareForFailure();
      break;
    default:
      break;
  }
  return false;
}
