#include "common/exercise/judge.h"

#include <algorithm>
#include <limits>

#include "common/image.h"

namespace check {

namespace {

// What the rules say about pixel p of call `call`.
Reason reasonOf(const Call& call, const Point& p, bool written) {
  const std::vector<int>& a = call.args;
  switch (call.shape) {
    case Shape::line:
      return lineReason(a[0], a[1], a[2], a[3], p, written);
    case Shape::triangle:
      return triangleReason(a[0], a[1], a[2], a[3], a[4], a[5], p, written);
    default:
      return circleReason(a[0], a[1], a[2], p, written);
  }
}

// The reason of the call that explains p best; in a case of several
// calls it names the call.
Reason reasonAt(const Case& c, const Point& p, bool written) {
  Reason best{"", std::numeric_limits<double>::infinity()};
  const Call* by = nullptr;
  for (const Call& call : c.calls) {
    Reason r = reasonOf(call, p, written);
    if (r.distance < best.distance) {
      best = std::move(r);
      by = &call;
    }
  }
  if (by && c.calls.size() > 1) best.text = describe(*by) + ": " + best.text;
  return best;
}

std::string times(unsigned count) {
  return count == 2 ? "twice" : std::to_string(count) + " times";
}

class Grid {
 public:
  Grid(const Counts& counts, Judgement& j) : m_counts(counts), m_j(j) {}
  std::size_t index(const Point& p) const {
    DOTLOOM_CHECK(p.x >= 0 && p.y >= 0 && p.x < m_j.width && p.y < m_j.height);
    return std::size_t(p.y) * std::size_t(m_j.width) + std::size_t(p.x);
  }
  unsigned count(const Point& p) const { return m_counts(p.x, p.y); }
  // Calls f(p) for every pixel, row 0 first, until it returns true.
  template <class F>
  bool find(F f) const {
    for (int y = 0; y < m_j.height; ++y)
      for (int x = 0; x < m_j.width; ++x)
        if (f({x, y})) return true;
    return false;
  }

 private:
  const Counts& m_counts;
  Judgement& m_j;
};

void judgeOnce(const Case& c, const Grid& grid, Judgement& j) {
  std::vector<std::uint8_t> need(j.marks.size());
  for (const Call& call : c.calls)
    for (const Slot& slot : expectationOf(call)) {
      std::uint8_t& n = need[grid.index(slot.front())];
      if (n < 255) ++n;
    }
  grid.find([&](const Point& p) {
    const std::size_t i = grid.index(p);
    const unsigned written = grid.count(p), wanted = need[i];
    j.expected[i] = wanted > 0;
    j.marks[i] = wanted == 0        ? (written ? Mark::extra : Mark::empty)
                 : written < wanted ? Mark::missing
                 : written > wanted ? Mark::twice
                                    : Mark::right;
    return false;
  });
}

void judgeSet(const Case& c, const Grid& grid, Judgement& j) {
  // How many calls pass through each pixel, and the pixels taken by a
  // slot: its written one, or for a tie with both written, one of them
  // that no other slot has taken yet.
  std::vector<std::uint8_t> through(j.marks.size()), taken(j.marks.size()),
      lacking(j.marks.size());
  std::vector<const Slot*> ties;
  std::vector<Expectation> expectations;
  for (const Call& call : c.calls) expectations.push_back(expectationOf(call));
  for (const Expectation& e : expectations)
    for (const Slot& slot : e) {
      for (const Point& p : slot) {
        std::uint8_t& n = through[grid.index(p)];
        if (n < 255) ++n;
      }
      std::size_t written = 0;
      for (const Point& p : slot) written += grid.count(p) > 0;
      if (written == 0)
        lacking[grid.index(slot.front())] = 1;
      else if (written == 1)
        for (const Point& p : slot)
          if (grid.count(p) > 0) taken[grid.index(p)] = 1;
      if (written == 2) ties.push_back(&slot);
    }
  for (const Slot* slot : ties)
    for (const Point& p : *slot)
      if (!taken[grid.index(p)]) {
        taken[grid.index(p)] = 1;
        break;
      }
  grid.find([&](const Point& p) {
    const std::size_t i = grid.index(p);
    const unsigned written = grid.count(p);
    j.expected[i] = taken[i] || lacking[i];
    j.marks[i] = !written    ? (lacking[i] ? Mark::missing : Mark::empty)
                 : !taken[i] ? Mark::extra
                 : written > through[i] ? Mark::twice
                                        : Mark::right;
    return false;
  });
}

// Whether p lies outside the triangle of `call`.
bool outside(const Call& call, const Point& p) {
  return reasonOf(call, p, true).distance > 0;
}

// Why pixel p of a triangle case is written more often than due: a
// triangle it lies outside wrote it (a box fill), or it lies on an edge
// that the triangle beside owns.
std::string twiceReason(const Case& c, const Point& p, unsigned count) {
  const std::string at = "pixel " + text(p) + " written " + times(count);
  for (const Call& call : c.calls)
    if (outside(call, p)) return at + ": it lies outside " + describe(call);
  for (const Call& call : c.calls) {
    const std::vector<int>& a = call.args;
    if (const char* edge = unownedEdge(a[0], a[1], a[2], a[3], a[4], a[5], p))
      return at + ": it lies on a " + edge + " edge of " + describe(call) +
             ", which the triangle beside it owns";
  }
  return at + " (each pixel of the triangles once)";
}

// The reason of pixel p of the judged picture, "" when p is right.
std::string reasonAt(const Case& c, const Grid& grid, const Judgement& j,
                     const Point& p) {
  switch (j.at(p.x, p.y)) {
    case Mark::extra:
      return reasonAt(c, p, true).text;
    case Mark::missing:
      return reasonAt(c, p, false).text;
    case Mark::twice:
      return j.twiceAllowed ? "" : twiceReason(c, p, grid.count(p));
    default:
      return "";
  }
}

// A line's missing end point, or a circle's missing octant.
std::string grossFault(const Case& c, const Grid& grid, const Judgement& j) {
  for (const Call& call : c.calls) {
    const std::vector<int>& a = call.args;
    const std::string by = c.calls.size() > 1 ? describe(call) + ": " : "";
    if (call.shape == Shape::line) {
      for (const Point& p : {Point{a[0], a[1]}, Point{a[2], a[3]}})
        if (j.at(p.x, p.y) == Mark::missing)
          return by + lineReason(a[0], a[1], a[2], a[3], p, false).text;
    } else if (call.shape == Shape::circle && a[2] > 0) {
      const Expectation e = expectationOf(call);
      int lost = 0, firstLost = -1;
      for (int octant = 0; octant < OCTANTS; ++octant) {
        if (std::any_of(e.begin(), e.end(), [&](const Slot& s) {
              return inOctant(octant, s.front().x - a[0], s.front().y - a[1]) &&
                     grid.count(s.front()) > 0;
            }))
          continue;
        ++lost;
        if (firstLost < 0) firstLost = octant;
      }
      if (lost > 0)
        return by + octantName(firstLost) + " missing (" +
               std::to_string(lost) + " of the 8 octants have no pixel)";
    }
  }
  return "";
}

// The first rule the judged picture breaks. Gross faults first: a line's
// missing end point, a circle's missing octant, a triangle's pixel
// outside it (written, or written again by a triangle it lies outside); then,
// for lines and circles, written pixels that do not belong before missing ones;
// for triangles a pixel written twice (where triangles meet: the lesson of the
// top-left rule), then the other faults in row order (edge pixels, holes).
std::string diagnose(const Case& c, const Grid& grid, const Judgement& j) {
  std::string message = grossFault(c, grid, j);
  if (!message.empty()) return message;
  const auto firstOf = [&](auto wanted) {
    grid.find([&](const Point& p) {
      if (!wanted(p)) return false;
      message = reasonAt(c, grid, j, p);
      return !message.empty();
    });
    return !message.empty();
  };
  const auto is = [&](Mark kind) {
    return [&j, kind](const Point& p) { return j.at(p.x, p.y) == kind; };
  };
  if (c.shape == Shape::triangle) {
    if (firstOf([&](const Point& p) {
          const Mark m = j.at(p.x, p.y);
          if (m == Mark::extra) return reasonAt(c, p, true).distance > 0;
          return m == Mark::twice && std::any_of(c.calls.begin(), c.calls.end(),
                                                 [&](const Call& call) {
                                                   return outside(call, p);
                                                 });
        }))
      return message;
    if (firstOf(is(Mark::twice))) return message;
    firstOf([&](const Point& p) {
      const Mark m = j.at(p.x, p.y);
      return m == Mark::extra || m == Mark::missing;
    });
    return message;
  }
  if (firstOf(is(Mark::extra))) return message;
  firstOf(is(Mark::missing));
  return message;
}

}  // namespace

Judgement judge(const Case& c, const Counts& counts) {
  Judgement j;
  j.width = counts.width();
  j.height = counts.height();
  j.marks.assign(std::size_t(j.width) * std::size_t(j.height), Mark::empty);
  j.expected.assign(j.marks.size(), 0);
  j.twiceAllowed = mayWriteTwice(c.shape);
  const Grid grid(counts, j);
  if (j.twiceAllowed)
    judgeSet(c, grid, j);
  else
    judgeOnce(c, grid, j);
  for (const Mark m : j.marks) {
    j.missing += m == Mark::missing;
    j.extra += m == Mark::extra;
    j.twice += m == Mark::twice;
  }
  if (!j.pass()) j.message = diagnose(c, grid, j);
  return j;
}

}  // namespace check
