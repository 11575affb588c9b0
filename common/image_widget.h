#pragma once

#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QPointF>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/image.h"
#include "common/record/record_views.h"
#include "common/window/pixel_view.h"
#include "common/window/playground.h"

class FlowLayout;
class QLabel;
class QKeyEvent;
class QMouseEvent;
class QResizeEvent;
class QWheelEvent;
class QTimer;

// The application window: shows its framebuffer image, 4x zoomed at first,
// with row 0 at the bottom, hosts a row of buttons over the bottom edge
// ("Save" at the right end; more buttons than fit wrap onto further rows, so
// the window keeps its size) and gives the whole application its dark look.
// Buttons take no keyboard focus: every key goes to the window.
//
// Instruments for looking at pixels: the title names the image pixel under
// the mouse and its value; the wheel zooms about the cursor, dragging pans,
// 0 restores the 4x view and G toggles a grid between pixels at zoom 8 and
// more. They change only the view, never the image.
class ImageWidget : public QOpenGLWidget, public QOpenGLFunctions {
 public:
  explicit ImageWidget(QWidget* parent = nullptr);
  ~ImageWidget() override;

  void initializeButtons();
  // The new button goes after the buttons added before, left of "Save".
  // A click runs func as a scene: its writes after its clear are recorded
  // for the views below, replacing the record of the scene before.
  void addButton(std::string text, void (*func)());
  // Writes the drawing area to the first free screenshotNNNN.png in the
  // working folder, never touching an existing entry of that name.
  void saveImage();

  // Draw here, then call update() to get it shown.
  Image& image() { return *m_image; }

  // The title: "dotloom", or the view of the record shown; with the image
  // pixel under the mouse, its value and the last call that wrote it while
  // the mouse is over the image.
  QString titleText() const;

  // The views of the last scene's record, and the readout of a pixel's
  // history.
  const RecordViewer& recordViewer() const { return m_viewer; }

  // A word of the program's own after the view in the title ("live",
  // "building..."); none by default.
  void setStatus(const QString& status);
  // A note over the top of the picture (a compiler's error) until it is
  // set empty; none by default. It takes no clicks and is in no
  // screenshot.
  void setNote(const QString& note);
  QString note() const;

  // The playground (P) instead of the views: one call of a primitive whose
  // handles the mouse drags, drawn by the exercise with the marks of the
  // difference from the definition; 1, 2 and 3 start a line, a triangle
  // and a circle in it.
  bool inPlayground() const { return m_inPlayground; }
  const Playground& playground() const { return m_playground; }
  // Opens the playground on the call; false when the call does not fit the
  // image.
  bool openPlayground(const check::Call& call);
  void startPlayground(check::Shape shape);
  void leavePlayground();
  // Held, the playground no longer runs the exercise's primitive, only
  // shows the definition (Playground::hold): for a program whose
  // primitives are known to write outside the image.
  void holdPlayground(bool held);

  // What the learner looks at, to carry into another run of the program:
  // the view with its replay step, the zoom and the pan. Applied after
  // the scene it views has run again.
  struct ViewState {
    RecordViewer::View view = RecordViewer::View::picture;
    std::uint64_t step = 0;
    int zoom = PixelView::DEFAULT_ZOOM, panX = 0, panY = 0;
  };
  ViewState viewState() const;
  void applyViewState(const ViewState& state);
  // Runs `f` once the image has taken the window's size (Qt sizes it when
  // the window first shows), or now when it has; several in the order
  // given.
  void whenSized(std::function<void()> f);

  // Tab hides or shows every button, 0 restores the 4x view at the
  // lower-left corner, G toggles the grid. O toggles the overdraw map, R
  // the replay, in which Left and Right step one write, Shift+Left and
  // Shift+Right one call, Home and End go to its start and end and Space
  // plays; E the expected picture, D the difference from it; Escape shows
  // the picture. P turns the playground on and off, in which 1, 2 and 3
  // choose the line, the triangle and the circle. Other keys do nothing.
  void keyPressEvent(QKeyEvent* e) override;

 protected:
  // Tab never moves focus, so it always reaches keyPressEvent.
  bool focusNextPrevChild(bool next) override;

 public:
  // Also limits the window's size to what the context can draw.
  void initializeGL() override;
  // The image becomes a quarter of the window size and white.
  void resizeGL(int width, int height) override;
  void paintGL() override;

 protected:
  void limitSizeToContext();
  // Holds the window to that size also where nothing else does: without a
  // window manager, the window system resizes it as asked.
  void resizeEvent(QResizeEvent* e) override;

  // Dragging with the left button pans, starting over the image.
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  // Each notch doubles or halves the zoom about the cursor.
  void wheelEvent(QWheelEvent* e) override;
  void leaveEvent(QEvent* e) override;

  // The picture painted in the view and named by the readout: the image,
  // or the view of the last scene's record that the keys chose.
  const Image& shownImage() const;

  std::unique_ptr<Image> m_image;
  FlowLayout* m_buttons = nullptr;

 private:
  // Brings the view up to the current screen, window and image sizes.
  void syncView();
  void drawImage(const Image& image);
  void drawGrid(const Image& image);
  void endDrag();
  // Follows the mouse for the readout; none over a button.
  void hover(const QPointF& position);
  // Hears the mouse entering a button.
  bool eventFilter(QObject* watched, QEvent* e) override;
  void updateTitle();

  GLuint m_texture = 0;  // holds the shown image while it is drawn
  PixelView m_view;
  WheelNotches m_wheel;
  bool m_grid = false;
  bool m_dragging = false;
  std::optional<QPointF> m_mouse;

  void runScene(void (*func)());
  // Acts on the keys of the views (arrows, Home, End and Space only count
  // in the replay).
  void viewKey(const QKeyEvent& e);
  // Shows the viewer's state: picture, title and play timer.
  void showView();

  RecordViewer m_viewer;
  QTimer* m_playTimer = nullptr;

  QString m_status;
  QLabel* m_note = nullptr;
  bool m_sized = false;
  std::vector<std::function<void()>> m_whenSized;
  QTimer* m_sizedTimer =
      nullptr;  // runs m_whenSized once the first resize is done

  // In the playground, a drag that starts on a handle moves it.
  void drawPlayground();
  void drawHandles();
  std::optional<check::Point> pixelUnder(const QPointF& position) const;
  Playground m_playground;
  bool m_inPlayground = false;
  int m_handle = -1;  // the handle being dragged
};
