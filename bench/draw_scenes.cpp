// Draws one scene a given number of times from the same seed, alone or
// recorded as the window records it, and nothing else: a fixed amount of
// work whose instructions scripts/count-instructions counts, where times
// move with the machine's load and the code's place in memory.
//   dotloom_draw_scenes "Many Lines" 960 540 40 [recorded]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/image.h"
#include "common/rasterizer2d.h"
#include "common/record/write_record.h"
#include "common/util.h"
#include "dotloom/scenes.h"

int main(int argc, char** argv) {
  const Scene* scene = nullptr;
  for (const Scene& s : SCENES)
    if (argc > 1 && std::strcmp(s.label, argv[1]) == 0) scene = &s;
  if (!scene || argc < 5 || (argc > 5 && std::strcmp(argv[5], "recorded"))) {
    std::fprintf(stderr,
                 "usage: dotloom_draw_scenes SCENE WIDTH HEIGHT TIMES "
                 "[recorded]\n");
    return 2;
  }
  Image image(unsigned(std::atoi(argv[2])), unsigned(std::atoi(argv[3])));
  const int times = std::atoi(argv[4]);
  const bool recorded = argc > 5;
  WriteRecord record(image);
  seedRandom(0);
  for (int i = 0; i < times; ++i) {
    if (recorded) {
      record.restart();
      const Rasterizer2D::Recording recording(record);
      scene->draw(image);
    } else {
      scene->draw(image);
    }
  }
  return 0;
}
