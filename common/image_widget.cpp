#include "common/image_widget.h"

#include <QApplication>
#include <QBoxLayout>
#include <QBuffer>
#include <QEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyleFactory>
#include <QTimer>
#include <QWheelEvent>
#include <cstddef>
#include <iostream>

#include "common/exercise/primitive_table.h"
#include "common/rasterizer2d.h"
#include "common/window/flow_layout.h"
#include "platform/failure.h"
#include "platform/file_write.h"

namespace {

// Window pixels per image pixel in each direction: the image is a quarter
// of the window and fills it in the 4x view.
const unsigned ZOOM_FACTOR = 4;
static_assert(ZOOM_FACTOR == PixelView::DEFAULT_ZOOM,
              "the 4x view shows the whole image");

// Grid lines: one device pixel wide, a grey that shows on white and black.
const GLubyte GRID_GREY = 128;

QPointF positionOf(const QMouseEvent* e) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
  return e->position();
#else
  return e->localPos();
#endif
}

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
  m_sizedTimer = new QTimer(this);
  m_sizedTimer->setSingleShot(true);
  m_sizedTimer->setInterval(0);
  connect(m_sizedTimer, &QTimer::timeout, this, [this] {
    std::vector<std::function<void()>> waiting;
    waiting.swap(m_whenSized);
    for (const std::function<void()>& f : waiting) f();
  });
  setMouseTracking(true);  // the readout follows the mouse without a button
  m_note = new QLabel(this);
  m_note->setAttribute(Qt::WA_TransparentForMouseEvents);
  m_note->setWordWrap(true);
  m_note->setTextFormat(Qt::PlainText);
  m_note->setMargin(6);
  m_note->setStyleSheet(
      "QLabel { color: #ffffff; background-color: rgba(120, 20, 20, 220); "
      "font-size: 13px; }");
  m_note->hide();
  updateTitle();
}

ImageWidget::~ImageWidget() = default;

void ImageWidget::initializeButtons() {
  m_buttons = new FlowLayout;
  auto* saveButton = new QPushButton("Save");
  saveButton->setFocusPolicy(Qt::NoFocus);
  saveButton->installEventFilter(this);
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
  button->installEventFilter(this);
  connect(
      button, &QPushButton::clicked, button, [this, func] { runScene(func); },
      Qt::DirectConnection);
  m_buttons->insertWidget(m_buttons->count() - 1, button);
}

void ImageWidget::runScene(void (*func)()) {
  leavePlayground();
  // The last scene's record, views dropped, records the next: its memory
  // is already there.
  std::unique_ptr<WriteRecord> record = m_viewer.takeRecord();
  if (record)
    record->restart();
  else
    record = std::make_unique<WriteRecord>(*m_image);
  {
    const Rasterizer2D::Recording recording(*record);
    func();
  }
  m_viewer.setRecord(std::move(record));
  showView();
}

void ImageWidget::saveImage() {
  const auto name = [](int num) {
    return QString::asprintf("screenshot%04d.png", num);
  };
  // The screenshot is complete and on disk before it gets a name, and the
  // name is taken with an operation that fails when anything already has
  // it: no name ever holds a partial screenshot or loses what it held.
  platform::PendingFile file("");
  QByteArray png;
  QBuffer buffer(&png);
  // Why not, in the system's words where the system refused.
  std::string why;
  if (!file.ok())
    why = platform::lastFailure();
  else if (!buffer.open(QIODevice::WriteOnly) ||
           !grabFramebuffer().save(&buffer, "PNG"))
    why = "the picture could not be encoded";
  else if (!file.write(std::string(png.constData(), png.size())))
    why = platform::lastFailure();
  const auto failed = [&](int num) {
    report("unable to save ", name(num) + ": " + QString::fromStdString(why));
  };
  for (int num = 0; num < 10000; ++num) {
    if (!why.empty()) {
      // Named after the screenshot it would have become.
      if (nameTaken(name(num))) continue;
      failed(num);
      return;
    }
    switch (file.linkAs(name(num).toStdString())) {
      case platform::PendingFile::Link::Done:
        report("saved ", name(num));
        return;
      case platform::PendingFile::Link::NameTaken:
        continue;
      case platform::PendingFile::Link::Failed:
        why = platform::lastFailure();
        failed(num);
        return;
    }
  }
  std::cerr << "no available filename for screenshot, giving up" << std::endl;
}

QString ImageWidget::titleText() const {
  QString title = QString::fromStdString(m_inPlayground ? m_playground.title()
                                                        : m_viewer.title());
  if (!m_status.isEmpty()) title += QStringLiteral(" \u2014 ") + m_status;
  // A button hides the pixel under it; asked each time, since a button
  // can appear under a mouse that does not move (Tab).
  const bool onPicture = m_mouse && !childAt(m_mouse->toPoint());
  const std::optional<PixelView::Pixel> pixel =
      onPicture ? m_view.pixelAt(m_mouse->x(), m_mouse->y()) : std::nullopt;
  if (!pixel) return title;
  if (m_inPlayground)
    return title + QStringLiteral(" \u2014 ") +
           QString::fromStdString(
               m_playground.readout({int(pixel->x), int(pixel->y)}));
  const Image& image = shownImage();
  DOTLOOM_CHECK(pixel->x < image.width() && pixel->y < image.height());
  const rgba8& c = image.data()[pixel->x + pixel->y * image.width()];
  return title + QStringLiteral(" \u2014 ") +
         QString::fromStdString(m_viewer.readout(pixel->x, pixel->y, c));
}

void ImageWidget::updateTitle() { setWindowTitle(titleText()); }

void ImageWidget::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Tab:
      for (QObject* child : children()) {
        if (auto* button = qobject_cast<QPushButton*>(child)) {
          button->setVisible(!button->isVisible());
        }
      }
      updateTitle();  // a button may now hide the pixel under the mouse
      break;
    case Qt::Key_0:
      m_view.reset();
      endDrag();  // it would carry the old view along
      update();
      break;
    case Qt::Key_G:
      m_grid = !m_grid;
      update();
      break;
    case Qt::Key_P:
      m_inPlayground ? leavePlayground()
                     : startPlayground(m_playground.shape());
      break;
    case Qt::Key_1:
    case Qt::Key_2:
    case Qt::Key_3:
      // The exercises, in the table's order.
      if (m_inPlayground)
        startPlayground(check::exercises()[std::size_t(e->key() - Qt::Key_1)]);
      break;
    case Qt::Key_Escape:
      if (m_inPlayground) {
        leavePlayground();
        break;
      }
      viewKey(*e);
      break;
    default:
      if (m_inPlayground) break;  // the views wait outside
      viewKey(*e);
  }
}

void ImageWidget::mousePressEvent(QMouseEvent* e) {
  syncView();
  const QPointF position = positionOf(e);
  const std::optional<check::Point> pixel = pixelUnder(position);
  const int handle =
      m_inPlayground && pixel ? m_playground.handleAt(*pixel) : -1;
  if (e->button() == Qt::LeftButton && handle >= 0) {
    m_handle = handle;
    setCursor(Qt::ClosedHandCursor);
  } else if (e->button() == Qt::LeftButton &&
             m_view.pixelAt(position.x(), position.y())) {
    m_view.beginDrag(position.x(), position.y());
    m_dragging = true;
    setCursor(Qt::ClosedHandCursor);
  }
  hover(position);
}

void ImageWidget::mouseMoveEvent(QMouseEvent* e) {
  syncView();
  const QPointF position = positionOf(e);
  // Released where the window did not see it.
  if (!(e->buttons() & Qt::LeftButton)) endDrag();
  if (m_handle >= 0) {
    const std::optional<check::Point> pixel = pixelUnder(position);
    if (pixel && m_playground.move(m_handle, *pixel)) drawPlayground();
  } else if (m_dragging) {
    m_view.dragTo(position.x(), position.y());
    update();
  }
  hover(position);
}

void ImageWidget::mouseReleaseEvent(QMouseEvent* e) {
  syncView();
  if (e->button() == Qt::LeftButton) endDrag();
  hover(positionOf(e));
}

void ImageWidget::endDrag() {
  if (!m_dragging && m_handle < 0) return;
  m_dragging = false;
  m_handle = -1;
  unsetCursor();
}

void ImageWidget::wheelEvent(QWheelEvent* e) {
  syncView();
  const QPointF position = e->position();
  const int notches = m_wheel.add(e->angleDelta().y());
  if (notches != 0 && m_view.zoomAbout(notches, position.x(), position.y())) {
    update();
  }
  hover(position);
  e->accept();
}

void ImageWidget::leaveEvent(QEvent*) {
  m_mouse.reset();
  updateTitle();
}

void ImageWidget::hover(const QPointF& position) {
  m_mouse = position;
  updateTitle();
}

bool ImageWidget::eventFilter(QObject* watched, QEvent* e) {
  // Entering a button need not bring the window a move over it.
  if (e->type() == QEvent::Enter) {
    if (auto* button = qobject_cast<QWidget*>(watched)) {
      const auto* enter = static_cast<QEnterEvent*>(e);
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
      hover(QPointF(button->pos()) + enter->position());
#else
      hover(QPointF(button->pos()) + enter->localPos());
#endif
    }
  }
  return false;
}

void ImageWidget::viewKey(const QKeyEvent& e) {
  const bool shift = e.modifiers().testFlag(Qt::ShiftModifier);
  const bool replay = m_viewer.view() == RecordViewer::View::replay;
  switch (e.key()) {
    case Qt::Key_O:
      m_viewer.toggleOverdraw();
      break;
    case Qt::Key_R:
      m_viewer.toggleReplay();
      break;
    case Qt::Key_E:
      m_viewer.toggleExpected();
      break;
    case Qt::Key_D:
      m_viewer.toggleDifference();
      break;
    case Qt::Key_Escape:
      m_viewer.leave();
      break;
    case Qt::Key_Left:
      if (!replay) return;
      shift ? m_viewer.stepCalls(-1) : m_viewer.stepWrites(-1);
      break;
    case Qt::Key_Right:
      if (!replay) return;
      shift ? m_viewer.stepCalls(1) : m_viewer.stepWrites(1);
      break;
    case Qt::Key_Home:
      if (!replay) return;
      m_viewer.home();
      break;
    case Qt::Key_End:
      if (!replay) return;
      m_viewer.end();
      break;
    case Qt::Key_Space:
      if (!replay) return;
      m_viewer.togglePlay();
      break;
    default:
      return;
  }
  showView();
}

void ImageWidget::showView() {
  if (!m_viewer.playing())
    m_playTimer->stop();
  else if (!m_playTimer->isActive())
    m_playTimer->start();
  updateTitle();
  update();
}

const Image& ImageWidget::shownImage() const {
  if (m_inPlayground) return m_playground.picture();
  const Image* view = m_viewer.shown();
  return view ? *view : *m_image;
}

bool ImageWidget::focusNextPrevChild(bool) { return false; }

void ImageWidget::initializeGL() {
  initializeOpenGLFunctions();
  glGenTextures(1, &m_texture);  // freed with the context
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

void ImageWidget::resizeEvent(QResizeEvent* e) {
  // A framebuffer object beyond the maximum could not be made: the window
  // would stay black. Asked back to the maximum, the window system sends
  // the size it then has.
  const QSize bounded = e->size().boundedTo(maximumSize());
  if (bounded != e->size()) {
    resize(bounded);
    return;
  }
  QOpenGLWidget::resizeEvent(e);
  if (m_note->isVisible()) setNote(m_note->text());  // as wide as the window
}

void ImageWidget::resizeGL(int width, int height) {
  m_image->resize(unsigned(width) / ZOOM_FACTOR,
                  unsigned(height) / ZOOM_FACTOR);
  m_viewer.setRecord(nullptr);  // it described the picture just erased
  if (m_inPlayground) m_playground.draw(m_image->width(), m_image->height());
  // The title maps the mouse through the view: it must know the new sizes
  // first, or a position over the old picture names a pixel that the
  // smaller image no longer has.
  syncView();
  showView();
  if (!m_sized) {
    m_sized = true;
    // After the resize is done: they may draw.
    m_sizedTimer->start();
  }
}

void ImageWidget::syncView() {
  // The size of the framebuffer, rounded as the widget rounds it.
  const QSize device = size() * devicePixelRatioF();
  m_view.setArea(devicePixelRatioF(), device.width(), device.height());
  m_view.setImageSize(shownImage().width(), shownImage().height());
}

void ImageWidget::paintGL() {
  syncView();
  const Image& image = shownImage();
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_BLEND);
  // Positions in device pixels from the lower-left corner.
  const QSize device = size() * devicePixelRatioF();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, device.width(), 0, device.height(), -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  drawImage(image);
  if (m_grid && m_view.showsGrid()) drawGrid(image);
  if (m_inPlayground) drawHandles();
  updateTitle();  // the pixel under the mouse may have changed
}

void ImageWidget::drawImage(const Image& image) {
  if (image.width() == 0 || image.height() == 0) return;
  // A textured quad rather than zoomed pixel drawing: that rounds its raster
  // position to a whole pixel, and where the corner can go offscreen and a
  // block can be a fraction of device pixels wide, the image must be placed
  // exactly where the view says. Nearest texels keep every pixel a block.
  glBindTexture(GL_TEXTURE_2D, m_texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(image.width()),
               GLsizei(image.height()), 0, GL_RGBA, GL_UNSIGNED_BYTE,
               image.data());
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glEnable(GL_TEXTURE_2D);
  const double left = m_view.originX(), bottom = m_view.originY();
  const double right = left + image.width() * m_view.blockSize();
  const double top = bottom + image.height() * m_view.blockSize();
  glBegin(GL_QUADS);
  glTexCoord2i(0, 0);
  glVertex2d(left, bottom);
  glTexCoord2i(1, 0);
  glVertex2d(right, bottom);
  glTexCoord2i(1, 1);
  glVertex2d(right, top);
  glTexCoord2i(0, 1);
  glVertex2d(left, top);
  glEnd();
  glDisable(GL_TEXTURE_2D);
}

void ImageWidget::drawGrid(const Image& image) {
  // One device column (row) at the start of every image column (row), and
  // one just past the last, so that every block looks the same.
  const long width = long(image.width()), height = long(image.height());
  if (width == 0 || height == 0) return;
  const GLint left = m_view.columnStart(0), right = m_view.columnStart(width);
  const GLint bottom = m_view.rowStart(0), top = m_view.rowStart(height);
  glColor3ub(GRID_GREY, GRID_GREY, GRID_GREY);
  for (long i = 0; i <= width; ++i) {
    const GLint x = m_view.columnStart(i);
    glRecti(x, bottom, x + 1, top + 1);
  }
  for (long j = 0; j <= height; ++j) {
    const GLint y = m_view.rowStart(j);
    glRecti(left, y, right + 1, y + 1);
  }
}

void ImageWidget::drawHandles() {
  // A ring two device pixels wide around each handle's pixel, dark outside
  // light, to show on any colour.
  const struct {
    GLubyte r, g, b;
    int out, in;
  } rings[] = {{0, 0, 0, 3, 1}, {255, 150, 0, 2, 0}};
  for (const auto& ring : rings) {
    glColor3ub(ring.r, ring.g, ring.b);
    for (const check::Point& p : m_playground.handles()) {
      const GLint left = m_view.columnStart(p.x) - ring.out;
      const GLint right = m_view.columnStart(p.x + 1) + ring.out;
      const GLint bottom = m_view.rowStart(p.y) - ring.out;
      const GLint top = m_view.rowStart(p.y + 1) + ring.out;
      const int width = ring.out - ring.in;
      glRecti(left, bottom, right, bottom + width);
      glRecti(left, top - width, right, top);
      glRecti(left, bottom, left + width, top);
      glRecti(right - width, bottom, right, top);
    }
  }
}

std::optional<check::Point> ImageWidget::pixelUnder(
    const QPointF& position) const {
  const std::optional<PixelView::Pixel> pixel =
      m_view.pixelAt(position.x(), position.y());
  if (!pixel) return std::nullopt;
  return check::Point{int(pixel->x), int(pixel->y)};
}

void ImageWidget::drawPlayground() {
  m_playground.draw(m_image->width(), m_image->height());
  updateTitle();
  update();
}

bool ImageWidget::openPlayground(const check::Call& call) {
  if (!m_playground.open(call, m_image->width(), m_image->height()))
    return false;
  m_inPlayground = true;
  m_playTimer->stop();
  drawPlayground();
  return true;
}

void ImageWidget::startPlayground(check::Shape shape) {
  // Back in the playground, the points are where they were left.
  if (m_playground.handles().empty() || shape != m_playground.shape())
    m_playground.start(shape, m_image->width(), m_image->height());
  m_inPlayground = true;
  m_playTimer->stop();
  drawPlayground();
}

void ImageWidget::leavePlayground() {
  if (!m_inPlayground) return;
  m_inPlayground = false;
  endDrag();
  showView();
}

void ImageWidget::holdPlayground(bool held) {
  m_playground.hold(held);
  if (m_inPlayground) drawPlayground();
}

void ImageWidget::setStatus(const QString& status) {
  m_status = status;
  updateTitle();
}

void ImageWidget::setNote(const QString& note) {
  m_note->setText(note);
  m_note->setVisible(!note.isEmpty());
  if (!note.isEmpty()) {
    m_note->setFixedWidth(width());
    m_note->adjustSize();
    m_note->move(0, 0);
    m_note->raise();
  }
}

QString ImageWidget::note() const { return m_note->text(); }

ImageWidget::ViewState ImageWidget::viewState() const {
  ViewState state;
  state.view = m_viewer.view();
  state.step = m_viewer.step();
  state.zoom = m_view.zoom();
  state.panX = m_view.panX();
  state.panY = m_view.panY();
  return state;
}

void ImageWidget::applyViewState(const ViewState& state) {
  syncView();
  m_view.set(state.zoom, state.panX, state.panY);
  switch (state.view) {
    case RecordViewer::View::picture:
      m_viewer.leave();
      break;
    case RecordViewer::View::overdraw:
      m_viewer.toggleOverdraw();
      break;
    case RecordViewer::View::replay:
      m_viewer.toggleReplay();
      m_viewer.home();
      m_viewer.stepWrites(long(state.step));
      break;
    case RecordViewer::View::expected:
      m_viewer.toggleExpected();
      break;
    case RecordViewer::View::difference:
      m_viewer.toggleDifference();
      break;
  }
  syncView();
  showView();
}

void ImageWidget::whenSized(std::function<void()> f) {
  if (m_sized)
    f();
  else
    m_whenSized.push_back(std::move(f));
}
