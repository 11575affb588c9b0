#include <cstdio>

#include "common/image.h"
#include "common/rasterizer2d.h"

int parentAnswer();

// Uses the parent's own `common` and dotloom's core side by side.
int main() {
  Image image(7, 5);
  Rasterizer2D rast(image);
  rast.color(0, 0, 0);
  rast.rectangle(0, 0, 4, 2);
  if (parentAnswer() == 42 && image.data()[0].r == 0) return 0;
  std::fprintf(stderr, "parent: wrong answer or pixel\n");
  return 1;
}
