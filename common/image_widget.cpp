#include "common/image_widget.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QPalette>
#include <QPushButton>
#include <QStyleFactory>
#include <QTimer>
#include <iostream>

#include "common/rasterizer2d.h"

namespace {

// Window pixels per image pixel in each direction (times the screen's
// device pixel ratio).
const unsigned ZOOM_FACTOR = 4;

void installDarkLook() {
  QPalette darkPalette;
  const auto set = [&darkPalette](QPalette::ColorRole role,
                                  const QColor& color) {
    darkPalette.setColor(QPalette::All, role, color);
  };
  set(QPalette::Window, QColor(53, 53, 53));
  set(QPalette::WindowText, Qt::white);
  set(QPalette::Base, QColor(25, 25, 25));
  set(QPalette::AlternateBase, QColor(53, 53, 53));
  set(QPalette::ToolTipBase, Qt::white);
  set(QPalette::ToolTipText, Qt::white);
  set(QPalette::Text, Qt::white);
  set(QPalette::Button, QColor(53, 53, 53));
  set(QPalette::ButtonText, Qt::white);
  set(QPalette::BrightText, Qt::red);
  set(QPalette::Link, QColor(42, 130, 218));
  set(QPalette::Highlight, QColor(42, 130, 218));
  set(QPalette::HighlightedText, Qt::black);
  QApplication::setPalette(darkPalette);

  QApplication::setStyle(QStyleFactory::create("Fusion"));
  qApp->setStyleSheet(
      "* { font-size: 10px; } QToolTip { color: #ffffff; background-color: "
      "#2a82da; border: 1px solid white; }");
}

// Whether anything at all is called `name`, a dangling link included.
bool nameTaken(const QString& name) {
  const QFileInfo info(name);
  return info.exists() || info.isSymLink();
}

void report(const char* what, const QString& filename) {
  std::cerr << what << filename.toStdString() << std::endl;
}

}  // namespace

ImageWidget::ImageWidget(QWidget* parent) : QOpenGLWidget(parent) {
  installDarkLook();
  resize(800, 600);
  m_image = std::make_unique<Image>(width(), height());
  initializeButtons();
  m_playTimer = new QTimer(this);
  m_playTimer->setInterval(RecordViewer::PLAY_INTERVAL_MS);
  connect(m_playTimer, &QTimer::timeout, this, [this] {
    m_viewer.playTick();
    showView();
  });
}

ImageWidget::~ImageWidget() = default;

void ImageWidget::initializeButtons() {
  m_buttons = new QHBoxLayout;
  auto* saveButton = new QPushButton("Save");
  connect(
      saveButton, &QPushButton::clicked, saveButton, [this] { saveImage(); },
      Qt::DirectConnection);
  saveButton->installEventFilter(this);
  m_buttons->addStretch(0);
  m_buttons->addWidget(saveButton);

  auto* vbox = new QVBoxLayout;
  vbox->addStretch(0);
  vbox->addLayout(m_buttons);
  setLayout(vbox);
}

void ImageWidget::addButton(std::string text, void (*func)()) {
  auto* button = new QPushButton(QString::fromStdString(text));
  connect(
      button, &QPushButton::clicked, button, [this, func] { runScene(func); },
      Qt::DirectConnection);
  button->installEventFilter(this);
  m_buttons->insertWidget(m_buttons->count() - 2, button);
}

void ImageWidget::runScene(void (*func)()) {
  m_viewer.setRecord(nullptr);  // before the new record takes memory
  auto record = std::make_unique<WriteRecord>(*m_image);
  {
    const Rasterizer2D::Recording recording(*record);
    func();
  }
  m_viewer.setRecord(std::move(record));
  showView();
}

void ImageWidget::saveImage() {
  for (int num = 0; num < 10000; ++num) {
    const QString filename = QString::asprintf("screenshot%04d.png", num);
    // Creating the file exclusively is the existence test: it cannot
    // replace a file, follow a link or race with another writer.
    QFile file(filename);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
      if (nameTaken(filename)) continue;
      report("unable to save ", filename);
      return;
    }
    const QImage image = grabFramebuffer();
    bool written = image.save(&file, "PNG");
    file.close();  // flushes; a failure shows in error()
    written = written && file.error() == QFileDevice::NoError;
    if (!written) {
      file.remove();
      report("unable to save ", filename);
      return;
    }
    report("saved ", filename);
    return;
  }
  std::cerr << "no available filename for screenshot, giving up" << std::endl;
}

void ImageWidget::keyPressEvent(QKeyEvent* e) {
  if (e->key() != Qt::Key_Tab) {
    viewKey(*e);
    return;
  }
  for (QObject* child : children()) {
    if (auto* button = qobject_cast<QPushButton*>(child)) {
      button->setVisible(!button->isVisible());
    }
  }
}

bool ImageWidget::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress &&
      viewKey(*static_cast<QKeyEvent*>(event)))
    return true;
  return QOpenGLWidget::eventFilter(watched, event);
}

bool ImageWidget::viewKey(const QKeyEvent& e) {
  const bool shift = e.modifiers().testFlag(Qt::ShiftModifier);
  const bool replay = m_viewer.view() == RecordViewer::View::replay;
  switch (e.key()) {
    case Qt::Key_O:
      m_viewer.toggleOverdraw();
      break;
    case Qt::Key_R:
      m_viewer.toggleReplay();
      break;
    case Qt::Key_Escape:
      m_viewer.leave();
      break;
    case Qt::Key_Left:
      if (!replay) return false;
      shift ? m_viewer.stepCalls(-1) : m_viewer.stepWrites(-1);
      break;
    case Qt::Key_Right:
      if (!replay) return false;
      shift ? m_viewer.stepCalls(1) : m_viewer.stepWrites(1);
      break;
    case Qt::Key_Home:
      if (!replay) return false;
      m_viewer.home();
      break;
    case Qt::Key_End:
      if (!replay) return false;
      m_viewer.end();
      break;
    case Qt::Key_Space:
      if (!replay) return false;
      m_viewer.togglePlay();
      break;
    default:
      return false;
  }
  showView();
  return true;
}

void ImageWidget::showView() {
  if (!m_viewer.playing())
    m_playTimer->stop();
  else if (!m_playTimer->isActive())
    m_playTimer->start();
  setWindowTitle(QString::fromStdString(m_viewer.title()));
  update();
}

const Image& ImageWidget::shownImage() const {
  const Image* view = m_viewer.shown();
  return view ? *view : *m_image;
}

bool ImageWidget::focusNextPrevChild(bool) { return false; }

void ImageWidget::initializeGL() { initializeOpenGLFunctions(); }

void ImageWidget::resizeGL(int width, int height) {
  m_image->resize(unsigned(width) / ZOOM_FACTOR,
                  unsigned(height) / ZOOM_FACTOR);
  m_viewer.setRecord(nullptr);  // it described the picture just erased
  showView();
}

void ImageWidget::paintGL() {
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_BLEND);
  const float zoom = float(ZOOM_FACTOR * unsigned(devicePixelRatio()));
  glPixelZoom(zoom, zoom);
  const Image& shown = shownImage();
  glDrawPixels(GLsizei(shown.width()), GLsizei(shown.height()), GL_RGBA,
               GL_UNSIGNED_BYTE, shown.data());
}
