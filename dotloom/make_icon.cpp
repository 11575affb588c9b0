// Draws the application icon with the project's own rasterizer and writes
// it in every size the desktop entry installs:
//   dotloom_icon DIR  ->  DIR/<n>x<n>/apps/dotloom.png
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/image.h"
#include "common/rasterizer2d.h"
#include "external/filesystem/path.h"

namespace {

const int SIZE = 32;
const unsigned ZOOMS[] = {1, 2, 4, 8};

// Saturated hue around the colour wheel, t in [0, 1), each channel pinned
// to [0, 255].
rgba8 hue(float t) {
  const float h = 6.0f * t;
  const auto channel = [](float v) {
    return std::uint8_t(255.0f * std::clamp(v, 0.0f, 1.0f));
  };
  return {channel(std::fabs(h - 3) - 1), channel(2 - std::fabs(h - 2)),
          channel(2 - std::fabs(h - 4)), 255};
}

// The icon draws its own pixels rather than with the rasterizer's line and
// circle, which are exercises: the build must not depend on how far a
// learner has got with them.
void plot(Image& image, int x, int y, const rgba8& c) {
  image.put(unsigned(x), unsigned(y), c);
}

// From (x0, y0) to (x1, y0 + rise), 0 <= rise <= x1 - x0: one pixel per
// column, at the row nearest the line.
void spoke(Image& image, int x0, int y0, int x1, int rise, const rgba8& c) {
  const int run = x1 - x0;
  for (int x = 0; x <= run; ++x)
    plot(image, x0 + x, y0 + (2 * rise * x + run) / (2 * run), c);
}

// The eighth of a circle from its top to the 45 degree diagonal: one pixel
// per column x while x <= y, at the row y nearest sqrt(r^2 - x^2).
void arc(Image& image, int mx, int my, int r, const rgba8& c) {
  for (int x = 0;; ++x) {
    const int y = int(std::lround(std::sqrt(double(r * r - x * x))));
    if (x > y) break;
    plot(image, mx + x, my + y, c);
  }
}

// A fan of lines below the diagonal and concentric arcs above it, all from
// the lower-left corner, on the window's grey.
Image drawIcon() {
  Image image(SIZE, SIZE);
  Rasterizer2D rast(image);
  rast.color(53 / 255.0f, 53 / 255.0f, 53 / 255.0f);
  rast.rectangle(0, 0, SIZE - 1, SIZE - 1);

  const int origin = 3, far = SIZE - 4;
  const int spokes = 9;
  for (int n = 0; n < spokes; ++n)
    spoke(image, origin, origin, far, (far - origin) * n / (spokes - 1),
          hue(0.8f * float(n) / float(spokes - 1)));
  for (int r = 8; r <= far - origin; r += 6)
    arc(image, origin, origin, r, {255, 255, 255, 255});
  return image;
}

// Each icon pixel as a zoom x zoom block, flipped so that row 0 of the
// drawing (its bottom, as in the window) ends up at the bottom of the file.
Image present(const Image& icon, unsigned zoom) {
  Image out(icon.width() * zoom, icon.height() * zoom);
  const rgba8* pixels = icon.data();
  for (unsigned y = 0; y < out.height(); ++y) {
    const unsigned row = icon.height() - 1 - y / zoom;
    for (unsigned x = 0; x < out.width(); ++x)
      out.put(x, y, pixels[x / zoom + row * icon.width()]);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  const Image icon = drawIcon();
  for (unsigned zoom : ZOOMS) {
    const std::string size = std::to_string(SIZE * zoom);
    const std::string file =
        std::string(argv[1]) + "/" + size + "x" + size + "/apps/dotloom.png";
    present(icon, zoom).save(file.c_str());
  }
  return 0;
}
