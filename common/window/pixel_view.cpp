#include "common/window/pixel_view.h"

#include <algorithm>
#include <cmath>

namespace {

// Window positions times the ratio land a hair below a whole device pixel
// when Qt divided a device position by the ratio (101 / 1.5 * 1.5).
constexpr double ROUNDING_SLACK = 1e-6;

// Far beyond any screen, near enough to convert to long on every platform.
constexpr double FAR = 1e9;

long devicePixel(double windowPosition, double ratio) {
  const double device = windowPosition * ratio + ROUNDING_SLACK;
  if (!(device > -FAR)) return long(-FAR);  // also NaN
  return long(std::floor(std::min(device, FAR)));
}

// The whole-pixel pan, nearest to `exact`, that keeps `centre` (a device
// pixel's centre less the edge offset) inside image pixel `i` at the new
// block size. There is one whenever a block is at least a device pixel
// wide.
long panKeeping(double centre, long i, double exact, double block) {
  const double lowest = std::floor(centre - double(i + 1) * block) + 1;
  const double highest = std::floor(centre - double(i) * block);
  double pan = std::round(exact);
  if (lowest <= highest) pan = std::clamp(pan, lowest, highest);
  return long(pan);
}

// Keeps the last image pixel from leaving at the near edge and the first
// at the far edge of an area of `areaSize` device pixels. Nothing to keep
// of an empty image, or in an empty area: the pan starts over.
int inReach(long pan, double block, unsigned imageSize, int areaSize) {
  if (imageSize == 0 || areaSize <= 0) return 0;
  const long a = long(std::ceil(-double(imageSize - 1) * block));
  const long b = long(std::floor(areaSize - block));
  return int(std::clamp(pan, std::min(a, b), std::max(a, b)));
}

}  // namespace

void PixelView::setArea(double ratio, int deviceWidth, int deviceHeight) {
  m_ratio = ratio > 0 ? ratio : 1;
  m_areaWidth = std::max(deviceWidth, 0);
  m_areaHeight = std::max(deviceHeight, 0);
  keepInReach();
}

void PixelView::setImageSize(unsigned width, unsigned height) {
  m_imageWidth = width;
  m_imageHeight = height;
  keepInReach();
}

PixelView::DevicePixel PixelView::devicePixelAt(double x, double y) const {
  return {devicePixel(x, m_ratio),
          long(m_areaHeight) - 1 - devicePixel(y, m_ratio)};
}

long PixelView::imageColumn(long deviceX) const {
  return long(std::floor((double(deviceX) + 0.5 - originX()) / blockSize()));
}

long PixelView::imageRow(long deviceY) const {
  return long(std::floor((double(deviceY) + 0.5 - originY()) / blockSize()));
}

int PixelView::blockStart(double origin, long i) const {
  return int(std::ceil(origin + double(i) * blockSize() - 0.5));
}

std::optional<PixelView::Pixel> PixelView::pixelAt(double x, double y) const {
  const DevicePixel d = devicePixelAt(x, y);
  if (d.x < 0 || d.x >= m_areaWidth || d.y < 0 || d.y >= m_areaHeight) {
    return std::nullopt;
  }
  const long column = imageColumn(d.x), row = imageRow(d.y);
  if (column < 0 || column >= long(m_imageWidth) || row < 0 ||
      row >= long(m_imageHeight)) {
    return std::nullopt;
  }
  return Pixel{unsigned(column), unsigned(row)};
}

bool PixelView::zoomAbout(int notches, double x, double y) {
  const DevicePixel d = devicePixelAt(x, y);
  // The centre of the cursor's device pixel, relative to where a pan puts
  // the image.
  const double cx = double(d.x) + 0.5 - EDGE_OFFSET;
  const double cy = double(d.y) + 0.5 - EDGE_OFFSET;
  const int before = m_zoom;
  while (notches != 0) {
    const int zoom = notches > 0 ? m_zoom * 2 : m_zoom / 2;
    if (zoom < MIN_ZOOM || zoom > MAX_ZOOM) break;
    notches += notches > 0 ? -1 : 1;
    // The image position at that centre.
    const double u = (cx - m_panX) / blockSize();
    const double v = (cy - m_panY) / blockSize();
    const long column = imageColumn(d.x), row = imageRow(d.y);
    m_zoom = zoom;
    m_panX = int(panKeeping(cx, column, cx - u * blockSize(), blockSize()));
    m_panY = int(panKeeping(cy, row, cy - v * blockSize(), blockSize()));
  }
  keepInReach();
  // A drag under way goes on from here, at the new zoom.
  m_dragFrom = d;
  m_dragPanX = m_panX;
  m_dragPanY = m_panY;
  return m_zoom != before;
}

void PixelView::beginDrag(double x, double y) {
  m_dragFrom = devicePixelAt(x, y);
  m_dragPanX = m_panX;
  m_dragPanY = m_panY;
}

void PixelView::dragTo(double x, double y) {
  const DevicePixel d = devicePixelAt(x, y);
  m_panX = inReach(m_dragPanX + (d.x - m_dragFrom.x), blockSize(), m_imageWidth,
                   m_areaWidth);
  m_panY = inReach(m_dragPanY + (d.y - m_dragFrom.y), blockSize(),
                   m_imageHeight, m_areaHeight);
}

void PixelView::set(int zoom, int panX, int panY) {
  m_zoom = std::clamp(zoom, MIN_ZOOM, MAX_ZOOM);
  m_panX = panX;
  m_panY = panY;
  keepInReach();
}

void PixelView::reset() {
  m_zoom = DEFAULT_ZOOM;
  m_panX = m_panY = 0;
}

void PixelView::keepInReach() {
  m_panX = inReach(m_panX, blockSize(), m_imageWidth, m_areaWidth);
  m_panY = inReach(m_panY, blockSize(), m_imageHeight, m_areaHeight);
}

int WheelNotches::add(int angleDelta) {
  if ((angleDelta > 0 && m_rest < 0) || (angleDelta < 0 && m_rest > 0)) {
    m_rest = 0;
  }
  m_rest += angleDelta;
  const long long notches = m_rest / NOTCH;
  m_rest -= notches * NOTCH;
  return int(notches);
}
