#include <cstdio>
#include <exception>
#include <string>

#include "common/image.h"
#include "common/rasterizer2d.h"

// Draws into an image, saves it as PNG, loads it back and compares, with
// nothing of dotloom but its core library: consumer_core FILE.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: consumer_core FILE.png\n");
    return 2;
  }
  Image image(7, 5);
  Rasterizer2D rast(image);
  rast.color(1, 0, 0);
  rast.rectangle(1, 1, 3, 2);
  try {
    image.save(argv[1]);
    const Image loaded = Image::load(argv[1]);
    const bool same = loaded.width() == 7 && loaded.height() == 5 &&
                      loaded.data()[1 + 7].r == 255 &&
                      loaded.data()[1 + 7].g == 0 && loaded.data()[0].g == 255;
    if (same) return 0;
    std::fprintf(stderr, "consumer_core: %s read back differently\n", argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "consumer_core: %s\n", e.what());
  }
  return 1;
}
