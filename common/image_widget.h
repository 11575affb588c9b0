#pragma once

#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <memory>
#include <string>

#include "common/image.h"
#include "common/record_views.h"

class QBoxLayout;
class QKeyEvent;
class QTimer;

// The application window: shows its framebuffer image at 4x zoom with row 0
// at the bottom, hosts a row of buttons over the bottom edge ("Save" at the
// right end) and gives the whole application its dark look.
class ImageWidget : public QOpenGLWidget, public QOpenGLFunctions {
 public:
  explicit ImageWidget(QWidget* parent = nullptr);
  ~ImageWidget() override;

  void initializeButtons();
  // The new button goes left of the stretch, after the buttons added before.
  // A click runs func as a scene: its writes after its clear are recorded
  // for the views below, replacing the record of the scene before.
  void addButton(std::string text, void (*func)());
  // Writes the drawing area to the first free screenshotNNNN.png in the
  // working folder, never touching an existing entry of that name.
  void saveImage();

  // Draw here, then call update() to get it shown.
  Image& image() { return *m_image; }

  // What paintGL draws: the image, or the view of the last scene's record
  // that the keys chose.
  const Image& shownImage() const;
  // The views of the last scene's record, and the readout of a pixel's
  // history.
  const RecordViewer& recordViewer() const { return m_viewer; }

  // Tab hides or shows every button. O toggles the overdraw map, R the
  // replay, in which Left and Right step one write, Shift+Left and
  // Shift+Right one call, Home and End go to its start and end and Space
  // plays; Escape shows the picture. Other keys do nothing.
  void keyPressEvent(QKeyEvent* e) override;
  // A clicked button keeps the keyboard focus, and would take arrows and
  // Space for itself; the keys of the views reach them all the same.
  bool eventFilter(QObject* watched, QEvent* event) override;

 protected:
  // Tab never moves focus, so it always reaches keyPressEvent.
  bool focusNextPrevChild(bool next) override;

 public:
  void initializeGL() override;
  // The image becomes a quarter of the window size and white.
  void resizeGL(int width, int height) override;
  void paintGL() override;

 protected:
  std::unique_ptr<Image> m_image;
  QBoxLayout* m_buttons = nullptr;

 private:
  void runScene(void (*func)());
  // Whether the key was one of the views' (arrows, Home, End and Space
  // only count in the replay).
  bool viewKey(const QKeyEvent& e);
  // Shows the viewer's state: picture, title and play timer.
  void showView();

  RecordViewer m_viewer;
  QTimer* m_playTimer = nullptr;
};
