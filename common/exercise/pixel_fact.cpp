#include "common/exercise/pixel_fact.h"

#include <algorithm>
#include <vector>

namespace check {

std::string definitionSays(const Call& call, const Point& p) {
  const Expectation expected = expectationOf(call);
  const bool written =
      std::any_of(expected.begin(), expected.end(), [&p](const Slot& slot) {
        return std::find(slot.begin(), slot.end(), p) != slot.end();
      });
  // Each rule's reason for a pixel taken as written says why it belongs,
  // or why it does not.
  const std::vector<int>& a = call.args;
  Reason reason;
  switch (call.shape) {
    case Shape::line:
      reason = lineReason(a[0], a[1], a[2], a[3], p, true);
      break;
    case Shape::triangle:
      if (const char* edge = ownedEdge(a[0], a[1], a[2], a[3], a[4], a[5], p))
        return "written: pixel " + text(p) + " lies on a " + edge +
               " edge, which the triangle owns";
      reason = triangleReason(a[0], a[1], a[2], a[3], a[4], a[5], p, true);
      break;
    case Shape::circle:
      reason = circleReason(a[0], a[1], a[2], p, true);
      break;
  }
  return (written ? "written: " : "not written: ") + reason.text;
}

}  // namespace check
