#include <cstdio>

#include "common/image.h"
#include "common/rasterizer2d.h"
#include "external/filesystem/path.h"

// Fills a rectangle through the installed library and checks a few
// pixels, so both the headers and the archive are known to be usable.
int main() {
  Image image(7, 5);
  Rasterizer2D rast(image);
  rast.color(0, 0, 0);
  rast.rectangle(0, 0, 4, 2);

  const rgba8* pixels = image.data();
  const bool corners = pixels[0].r == 0 && pixels[4 + 2 * 7].r == 0;
  const bool untouched = pixels[6].r == 255 && pixels[4 * 7].r == 255;
  const bool path =
      filesystem::path("a//b.png").str(filesystem::posix_path) == "a/b.png";
  if (corners && untouched && path) return 0;
  std::fprintf(stderr, "consumer: corners %d, untouched %d, path %d\n", corners,
               untouched, path);
  return 1;
}
