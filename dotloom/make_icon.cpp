// Draws the application icon with the project's own rasterizer and writes
// it in every size the desktop entry installs:
//   dotloom_icon DIR  ->  DIR/<n>x<n>/apps/dotloom.png
#include <cmath>
#include <cstdio>
#include <string>

#include "common/image.h"
#include "common/rasterizer2d.h"
#include "external/filesystem/path.h"

namespace {

const int SIZE = 32;
const unsigned ZOOMS[] = {1, 2, 4, 8};

// Saturated hue around the colour wheel, t in [0, 1); color() pins each
// channel to [0, 1].
void hue(Rasterizer2D& rast, float t) {
  const float h = 6.0f * t;
  rast.color(std::fabs(h - 3) - 1, 2 - std::fabs(h - 2), 2 - std::fabs(h - 4));
}

// A fan of first-octant lines below the diagonal and concentric circle
// octants above it, all from the lower-left corner, on the window's grey.
Image drawIcon() {
  Image image(SIZE, SIZE);
  Rasterizer2D rast(image);
  rast.color(53 / 255.0f, 53 / 255.0f, 53 / 255.0f);
  rast.rectangle(0, 0, SIZE - 1, SIZE - 1);

  const int origin = 3, far = SIZE - 4;
  const int spokes = 9;
  for (int n = 0; n < spokes; ++n) {
    hue(rast, 0.8f * float(n) / float(spokes - 1));
    rast.line(origin, origin, far, origin + (far - origin) * n / (spokes - 1));
  }
  rast.color(1, 1, 1);
  for (int r = 8; r <= far - origin; r += 6) rast.circle(origin, origin, r);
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
