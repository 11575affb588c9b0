// Replay's Shift+Right and Shift+Left through the record of every scene,
// drawn by the definitions (tests/definition_bodies.cpp): one call per
// press, to the last write, the last entry included while it still grows.
#include <gtest/gtest.h>

#include <memory>

#include "common/rasterizer2d.h"
#include "common/record/record_views.h"
#include "common/record/write_record.h"
#include "dotloom/scenes.h"

TEST(ReplaySteps, ShiftRightAndLeftReachEveryCallOfEveryScene) {
  fixClockTime(10, 8, 37);
  for (const Scene& scene : SCENES) {
    SCOPED_TRACE(scene.label);
    Image image(200, 150);
    auto made = std::make_unique<WriteRecord>(image);
    {
      const Rasterizer2D::Recording recording(*made);
      scene.draw(image);
    }
    const WriteRecord& record = *made;
    ASSERT_TRUE(record.complete());
    RecordViewer viewer;
    viewer.setRecord(std::move(made));
    viewer.toggleReplay();
    viewer.home();
    // Each press ends the call the next write belongs to; a press can
    // only stick at the end.
    std::size_t presses = 0;
    while (viewer.step() < record.steps() && presses <= record.calls().size()) {
      const std::uint64_t before = viewer.step();
      viewer.stepCalls(1);
      ++presses;
      if (viewer.step() <= before) {
        ADD_FAILURE() << "stuck at step " << before << " of " << record.steps();
        break;
      }
    }
    EXPECT_EQ(viewer.step(), record.steps());
    viewer.stepCalls(1);
    EXPECT_EQ(viewer.step(), record.steps()) << "the end stays the end";
    // Back from the end: to the start of the last call with writes, and of
    // the ones before it (each step back redraws, so only a few).
    for (int i = 0; i < 3 && viewer.step() > 0; ++i) {
      const std::uint64_t before = viewer.step();
      viewer.stepCalls(-1);
      EXPECT_EQ(viewer.step(),
                record.calls()[record.callOfStep(before - 1)].firstStep);
      EXPECT_LT(viewer.step(), before);
    }
  }
  releaseClockTime();
}
