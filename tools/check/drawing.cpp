#include "tools/check/drawing.h"

#include <algorithm>

#include "common/rasterizer2d.h"
#include "common/record/write_record.h"
#include "tools/check/guard.h"

namespace check {

void drawWithRasterizer(Image& image, const Call& call) {
  Rasterizer2D rast(image);
  rast.color(0, 0, 0);
  primitive(call.shape).draw(rast, call.args.data());
}

Size imageFor(const Case& c) {
  int x = 0, y = 0;
  for (const Call& call : c.calls) {
    const Box box = primitive(call.shape).bounds(call.args.data());
    x = std::max(x, box.x1);
    y = std::max(y, box.y1);
  }
  return {x + 1 + MARGIN, y + 1 + MARGIN};
}

Counts drawCounted(const Case& c, const Draw& draw, std::string& failure) {
  const Size size = imageFor(c);
  Image image = guard::image(unsigned(size.width), unsigned(size.height));
  Counts counts(size.width, size.height);
  for (const Call& call : c.calls) {
    // A record of its own for each call, started without clearing the
    // image, so that its limit applies to one call and the calls before
    // stay on the picture.
    WriteRecord record(image);
    record.cleared(image);
    {
      const Rasterizer2D::Recording recording(record);
      draw(image, call);
    }
    if (!record.complete()) {
      failure = "too many writes to judge: " + describe(call) +
                " made more than the record holds (" +
                std::to_string(WriteRecord::MAX_WRITES) + " entries)";
      return counts;
    }
    for (const WriteRecord::Write& w : record.writes())
      record.forEachRow(w, [&](unsigned x0, unsigned x1, unsigned y) {
        for (unsigned x = x0; x <= x1; ++x) counts.add(int(x), int(y));
      });
  }
  failure = guard::touched(image);
  if (!failure.empty()) return counts;
  const rgba8* pixel = image.data();
  for (int y = 0; y < size.height; ++y)
    for (int x = 0; x < size.width; ++x, ++pixel)
      if (pixel->r != 255 || pixel->g != 255 || pixel->b != 255 ||
          pixel->a != 255)
        counts.atLeastOnce(x, y);
  return counts;
}

Summary drawAndJudge(const Case& c, const Draw& draw) {
  std::string failure;
  const Counts counts = drawCounted(c, draw, failure);
  if (!failure.empty()) return unjudged(c, failure);
  return summarize(c, judge(c, counts));
}

}  // namespace check
