#pragma once

#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <memory>
#include <string>

#include "common/image.h"

class FlowLayout;
class QKeyEvent;

// The application window: shows its framebuffer image at 4x zoom with row 0
// at the bottom, hosts a row of buttons over the bottom edge ("Save" at the
// right end; more buttons than fit wrap onto further rows, so the window
// keeps its size) and gives the whole application its dark look. Buttons
// take no keyboard focus: every key goes to the window.
class ImageWidget : public QOpenGLWidget, public QOpenGLFunctions {
 public:
  explicit ImageWidget(QWidget* parent = nullptr);
  ~ImageWidget() override;

  void initializeButtons();
  // The new button goes after the buttons added before, left of "Save".
  void addButton(std::string text, void (*func)());
  // Writes the drawing area to the first free screenshotNNNN.png in the
  // working folder, never touching an existing entry of that name.
  void saveImage();

  // Draw here, then call update() to get it shown.
  Image& image() { return *m_image; }

  // Tab hides or shows every button; other keys do nothing.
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

  std::unique_ptr<Image> m_image;
  FlowLayout* m_buttons = nullptr;
};
