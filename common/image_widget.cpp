#include "common/image_widget.h"

#include <QApplication>
#include <QBoxLayout>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QPalette>
#include <QPushButton>
#include <QStyleFactory>
#include <iostream>

#include "common/file_write.h"
#include "common/flow_layout.h"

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
}

ImageWidget::~ImageWidget() = default;

void ImageWidget::initializeButtons() {
  m_buttons = new FlowLayout;
  auto* saveButton = new QPushButton("Save");
  saveButton->setFocusPolicy(Qt::NoFocus);
  connect(
      saveButton, &QPushButton::clicked, saveButton, [this] { saveImage(); },
      Qt::DirectConnection);
  m_buttons->insertWidget(0, saveButton, Qt::AlignRight);

  auto* vbox = new QVBoxLayout;
  vbox->addStretch(0);
  vbox->addLayout(m_buttons);
  setLayout(vbox);
}

void ImageWidget::addButton(std::string text, void (*func)()) {
  auto* button = new QPushButton(QString::fromStdString(text));
  button->setFocusPolicy(Qt::NoFocus);
  connect(button, &QPushButton::clicked, button, func, Qt::DirectConnection);
  m_buttons->insertWidget(m_buttons->count() - 1, button);
}

void ImageWidget::saveImage() {
  const auto name = [](int num) {
    return QString::asprintf("screenshot%04d.png", num);
  };
  // The screenshot is complete and on disk before it gets a name, and the
  // name is taken with an operation that fails when anything already has
  // it: no name ever holds a partial screenshot or loses what it held.
  filewrite::PendingFile file("");
  QByteArray png;
  QBuffer buffer(&png);
  const bool written = file.ok() && buffer.open(QIODevice::WriteOnly) &&
                       grabFramebuffer().save(&buffer, "PNG") &&
                       file.write(std::string(png.constData(), png.size()));
  for (int num = 0; num < 10000; ++num) {
    if (!written) {
      // Named after the screenshot it would have become.
      if (nameTaken(name(num))) continue;
      report("unable to save ", name(num));
      return;
    }
    switch (file.linkAs(name(num).toStdString())) {
      case filewrite::PendingFile::Link::Done:
        report("saved ", name(num));
        return;
      case filewrite::PendingFile::Link::NameTaken:
        continue;
      case filewrite::PendingFile::Link::Failed:
        report("unable to save ", name(num));
        return;
    }
  }
  std::cerr << "no available filename for screenshot, giving up" << std::endl;
}

void ImageWidget::keyPressEvent(QKeyEvent* e) {
  if (e->key() != Qt::Key_Tab) return;
  for (QObject* child : children()) {
    if (auto* button = qobject_cast<QPushButton*>(child)) {
      button->setVisible(!button->isVisible());
    }
  }
}

bool ImageWidget::focusNextPrevChild(bool) { return false; }

void ImageWidget::initializeGL() {
  initializeOpenGLFunctions();
  limitSizeToContext();
}

void ImageWidget::limitSizeToContext() {
  // The window is drawn into a framebuffer object of its size: beyond the
  // context's limits it would show nothing or fail in the driver.
  GLint viewport[2] = {0, 0}, texture = 0, renderbuffer = 0;
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
  GLint limits[2] = {viewport[0], viewport[1]};
  for (GLint& limit : limits) {
    for (const GLint other : {texture, renderbuffer}) {
      if (other > 0 && (limit <= 0 || other < limit)) limit = other;
    }
  }
  // Sizes are in device-independent pixels, the limits in real ones.
  const qreal ratio = devicePixelRatioF();
  if (limits[0] > 0 && limits[1] > 0)
    setMaximumSize(int(limits[0] / ratio), int(limits[1] / ratio));
}

void ImageWidget::resizeGL(int width, int height) {
  m_image->resize(unsigned(width) / ZOOM_FACTOR,
                  unsigned(height) / ZOOM_FACTOR);
}

void ImageWidget::paintGL() {
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_BLEND);
  const float zoom = float(ZOOM_FACTOR * unsigned(devicePixelRatio()));
  glPixelZoom(zoom, zoom);
  glDrawPixels(GLsizei(m_image->width()), GLsizei(m_image->height()), GL_RGBA,
               GL_UNSIGNED_BYTE, m_image->data());
}
