#include <cstdio>

#include "common/image.h"
#include "common/rasterizer2d.h"
#include "external/filesystem/path.h"

// Draws one line through the installed library and checks a few pixels,
// so both the headers and the archive are known to be usable.
int main() {
  Image image(7, 5);
  Rasterizer2D rast(image);
  rast.color(0, 0, 0);
  rast.line(0, 0, 6, 2);

  const rgba8* pixels = image.data();
  const bool ends = pixels[0].r == 0 && pixels[6 + 2 * 7].r == 0;
  const bool untouched = pixels[6].r == 255 && pixels[4 * 7].r == 255;
  const bool path =
      filesystem::path("a//b.png").str(filesystem::posix_path) == "a/b.png";
  if (ends && untouched && path) return 0;
  std::fprintf(stderr, "consumer: ends %d, untouched %d, path %d\n", ends,
               untouched, path);
  return 1;
}
