#include "bench/bench.h"

// Kept in its own file so that the call stays out of line.
void putPixel(PixelArray& array, unsigned x, unsigned y, const rgba8& c) {
  DOTLOOM_CHECK(x < array.width);
  DOTLOOM_CHECK(y < array.height);
  array.pixels[x + y * array.width] = c;
}
