#pragma once

#include <optional>

// How an image lies in the drawing area of a window: its zoom, its pan and
// the screen's device pixel ratio, and which image pixel a window position
// shows. Painting, the readout under the mouse, zooming and panning all go
// through it, so what is shown and what is named always agree.
//
// Units:
// - window positions are what Qt reports: window pixels from the top-left
//   corner of the drawing area, possibly fractional;
// - the zoom counts window pixels per image pixel, so one image pixel is a
//   block of zoom x ratio device pixels on each side;
// - the pan is the offset in whole device pixels from the lower-left corner
//   of the drawing area to the lower-left corner of the image, so blocks of
//   a whole number of device pixels always come out even;
// - image pixels count columns from the left and rows from the bottom.
//
// A device pixel shows the image pixel under its centre (as OpenGL draws a
// zoomed pixel rectangle); a window position names the device pixel it
// falls in. The image is drawn an eighth of a device pixel right of and
// above the pan: where a block is a fraction of device pixels wide, some of
// its edges would otherwise run through pixel centres, and which side they
// show would be up to the rounding of the OpenGL implementation.
class PixelView {
 public:
  static constexpr int DEFAULT_ZOOM = 4;
  static constexpr int MIN_ZOOM = 1;
  static constexpr int MAX_ZOOM = 64;
  // Below this a grid line would take a quarter or more of every block.
  static constexpr int GRID_MIN_ZOOM = 8;

  struct Pixel {
    unsigned x, y;
    bool operator==(const Pixel& o) const { return x == o.x && y == o.y; }
  };

  // The screen's device pixels per window pixel and the drawing area in
  // device pixels. Both keep the current pan, brought back in reach (see
  // below) when the area or the image shrank under it.
  void setArea(double ratio, int deviceWidth, int deviceHeight);
  void setImageSize(unsigned width, unsigned height);

  // Shows the image at `zoom` (within MIN_ZOOM and MAX_ZOOM) and the given
  // pan, brought in reach.
  void set(int zoom, int panX, int panY);

  double ratio() const { return m_ratio; }
  int zoom() const { return m_zoom; }
  // Device pixels per image pixel on each side.
  double blockSize() const { return m_zoom * m_ratio; }
  int panX() const { return m_panX; }
  int panY() const { return m_panY; }
  // Where the image is drawn, in device pixels from the lower-left corner.
  double originX() const { return m_panX + EDGE_OFFSET; }
  double originY() const { return m_panY + EDGE_OFFSET; }
  bool showsGrid() const { return m_zoom >= GRID_MIN_ZOOM; }

  // The image pixel shown at a window position; none off the image (the
  // strips around it) and outside the drawing area.
  std::optional<Pixel> pixelAt(double x, double y) const;

  // The first device column from the left (row from the bottom) that shows
  // image column (row) i; i may be the width (height) or any other value,
  // for the edge beyond the last pixel.
  int columnStart(long i) const { return blockStart(originX(), i); }
  int rowStart(long i) const { return blockStart(originY(), i); }

  // Doubles the zoom once per notch (halves it for negative notches), as
  // far as MIN_ZOOM and MAX_ZOOM allow, keeping the image pixel at the
  // window position under it. Returns whether the zoom changed. A drag
  // under way goes on from there.
  bool zoomAbout(int notches, double x, double y);

  // Panning by dragging: the device pixel under the start position keeps
  // showing the same spot of the image under every later position.
  void beginDrag(double x, double y);
  void dragTo(double x, double y);

  // The 4x view with the image at the lower-left corner.
  void reset();

 private:
  static constexpr double EDGE_OFFSET = 0.125;

  struct DevicePixel {
    long x, y;  // from the left and from the bottom of the drawing area
  };
  DevicePixel devicePixelAt(double x, double y) const;
  long imageColumn(long deviceX) const;
  long imageRow(long deviceY) const;
  int blockStart(double origin, long i) const;
  // Keeps at least one whole image pixel inside the drawing area, so the
  // image can always be found and dragged back.
  void keepInReach();

  double m_ratio = 1;
  int m_areaWidth = 0, m_areaHeight = 0;
  unsigned m_imageWidth = 0, m_imageHeight = 0;
  int m_zoom = DEFAULT_ZOOM;
  int m_panX = 0, m_panY = 0;
  DevicePixel m_dragFrom = {0, 0};
  int m_dragPanX = 0, m_dragPanY = 0;
};

// Adds up wheel turns into whole notches: a mouse wheel sends one notch per
// event, a touchpad or a fine wheel sends parts of one that count once they
// make up a notch. Turning back starts counting afresh.
class WheelNotches {
 public:
  // Qt's angle delta of one notch: 15 degrees in eighths of a degree.
  static constexpr int NOTCH = 120;

  // Takes the angle delta of one event and returns the notches it
  // completes, positive away from the user.
  int add(int angleDelta);

 private:
  long long m_rest = 0;
};
