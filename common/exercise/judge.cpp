#include "common/exercise/judge.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <thread>

namespace check {

rgba8 markColor(Mark mark) {
  switch (mark) {
    case Mark::right:
      return {0, 0, 0, 255};
    case Mark::missing:
      return {40, 110, 230, 255};
    case Mark::extra:
      return {220, 30, 30, 255};
    case Mark::twice:
      return {240, 160, 0, 255};
    default:
      return {255, 255, 255, 255};
  }
}

namespace {

Reason reasonOf(const Call& call, const Point& p, bool written) {
  return primitive(call.shape).reason(call.args.data(), p, written);
}

// Whether the call's reason for p may be anything but far.
bool near(const Call& call, const Point& p) {
  return primitive(call.shape).bounds(call.args.data()).holds(p);
}

bool covers(const Call& call, const Point& p) {
  return near(call, p) && primitive(call.shape).covers(call.args.data(), p);
}

// The reason of the call that explains p best, among those that cover p
// when `covering` (and some do), else among all; in a picture of several
// calls it names the call.
Reason reasonAt(const std::vector<Call>& calls, const Point& p, bool written,
                bool covering) {
  const bool some = covering && std::any_of(calls.begin(), calls.end(),
                                            [&](const Call& call) {
                                              return covers(call, p);
                                            });
  Reason best{"", std::numeric_limits<double>::infinity()};
  const Call* by = nullptr;
  for (const Call& call : calls) {
    if (some && !covers(call, p)) continue;
    Reason r = reasonOf(call, p, written);
    if (r.distance < best.distance) {
      best = std::move(r);
      by = &call;
    }
  }
  if (by && calls.size() > 1) best.text = describe(*by) + ": " + best.text;
  return best;
}

std::string times(std::uint32_t count) {
  return count == 1   ? "once"
         : count == 2 ? "twice"
                      : std::to_string(count) + " times";
}

bool inside(const Counts& counts, const Point& p) {
  return p.x >= 0 && p.y >= 0 && p.x < counts.width() && p.y < counts.height();
}

std::size_t indexOf(const Counts& counts, const Point& p) {
  return std::size_t(p.y) * std::size_t(counts.width()) + std::size_t(p.x);
}

// Calls f(p) for every pixel, row 0 first, until it returns true.
template <class F>
void findPixel(const Judgement& j, F f) {
  for (int y = 0; y < j.height; ++y)
    for (int x = 0; x < j.width; ++x)
      if (f(Point{x, y})) return;
}

// The triangle that most likely wrote a pixel once too often, and one that
// rightly writes it: a triangle that p lies on an edge of which it does not
// own (the top-left rule), else the nearest that p lies outside of within
// its bounding box (a box fill).
struct Culprit {
  const Call* call = nullptr;
  const char* edge = nullptr;  // the kind of edge p lies on, or null
  const Call* owner = nullptr;
};

Culprit culpritOf(const std::vector<Call>& calls, const Point& p) {
  Culprit culprit;
  double nearest = std::numeric_limits<double>::infinity();
  for (const Call& call : calls) {
    if (!near(call, p)) continue;
    if (!culprit.owner && covers(call, p)) culprit.owner = &call;
    if (call.shape != Shape::triangle || culprit.edge) continue;
    const std::vector<int>& a = call.args;
    if (const char* edge = unownedEdge(a[0], a[1], a[2], a[3], a[4], a[5], p)) {
      culprit.call = &call;
      culprit.edge = edge;
      continue;
    }
    const double outside = reasonOf(call, p, true).distance;
    if (outside > 0 && outside < nearest) {
      nearest = outside;
      culprit.call = &call;
    }
  }
  return culprit;
}

// Why pixel p, which `j` says is written more often than due, is.
std::string twiceReason(const std::vector<Call>& calls, const Point& p,
                        std::uint32_t count, std::uint32_t due) {
  const std::string at = "pixel " + text(p) + " written " + times(count);
  const Culprit c = culpritOf(calls, p);
  const std::string owner = c.owner ? describe(*c.owner) : "another call";
  if (c.edge)
    return at + ": it lies on a " + c.edge + " edge of " + describe(*c.call) +
           ", which " + owner + " beside it owns";
  if (c.call)
    return at + ": it lies outside " + describe(*c.call) + ", and " + owner +
           " owns it";
  return at + " (expected " + times(due) + ")";
}

// How often the calls that write their pixels exactly (not as sets) and
// the given writes cover p.
std::uint32_t dueAt(const std::vector<Call>& calls, const Counts* given,
                    const Point& p) {
  std::uint32_t due = given ? (*given)(p.x, p.y) : 0;
  for (const Call& call : calls)
    due += !primitive(call.shape).pixelSet && covers(call, p);
  return due;
}

// A line's missing end point, or a circle's missing octant: one whose own
// pixels (off the axes and diagonals it shares with the octants beside)
// are none of them written, or, for a circle too small to have any, none
// of its pixels.
std::string grossFault(const std::vector<Call>& calls, const Counts& written,
                       const Judgement& j) {
  for (const Call& call : calls) {
    const std::vector<int>& a = call.args;
    const std::string by = calls.size() > 1 ? describe(call) + ": " : "";
    if (call.shape == Shape::line) {
      for (const Point& p : {Point{a[0], a[1]}, Point{a[2], a[3]}})
        if (inside(written, p) && j.at(p.x, p.y) == Mark::missing)
          return by + lineReason(a[0], a[1], a[2], a[3], p, false).text;
    } else if (call.shape == Shape::circle && a[2] > 0) {
      const Expectation e = expectationOf(call);
      const auto any = [&](int octant, bool own, bool writtenToo) {
        return std::any_of(e.begin(), e.end(), [&](const Slot& s) {
          const Point& p = s.front();
          const int dx = p.x - a[0], dy = p.y - a[1];
          return (own ? ownOfOctant(octant, dx, dy)
                      : inOctant(octant, dx, dy)) &&
                 (!writtenToo || (inside(written, p) && written(p.x, p.y)));
        });
      };
      int lost = 0, firstLost = -1;
      for (int octant = 0; octant < OCTANTS; ++octant) {
        const bool own = any(octant, true, false);
        if (any(octant, own, true)) continue;
        ++lost;
        if (firstLost < 0) firstLost = octant;
      }
      if (lost > 0)
        return by + octantName(firstLost) + " missing (" +
               std::to_string(lost) + " of the 8 octants missing)";
    }
  }
  return "";
}

// The first rule the judged picture breaks. Gross faults first: a line's
// missing end point, a circle's missing octant, a pixel outside a triangle
// (written, or written again by a triangle it lies outside); then, for
// lines and circles alone, written pixels that do not belong before
// missing ones; else a pixel written twice (where triangles meet: the
// lesson of the top-left rule), then the other faults in row order (edge
// pixels, holes).
std::string diagnose(const std::vector<Call>& calls, const Counts& written,
                     const Counts* given, const Judgement& j) {
  std::string message = grossFault(calls, written, j);
  if (!message.empty()) return message;
  const auto firstOf = [&](auto wanted) {
    findPixel(j, [&](const Point& p) {
      if (!wanted(p)) return false;
      message = reasonAt(calls, written, j, p, given);
      return !message.empty();
    });
    return !message.empty();
  };
  const auto is = [&](Mark kind) {
    return [&j, kind](const Point& p) { return j.at(p.x, p.y) == kind; };
  };
  const bool sets = std::all_of(
      calls.begin(), calls.end(),
      [](const Call& call) { return primitive(call.shape).pixelSet; });
  if (sets) {
    if (firstOf(is(Mark::extra))) return message;
    firstOf(is(Mark::missing));
    return message;
  }
  if (firstOf([&](const Point& p) {
        const Mark m = j.at(p.x, p.y);
        if (m == Mark::extra)
          return std::none_of(calls.begin(), calls.end(), [&](const Call& c) {
            return near(c, p) && reasonOf(c, p, true).distance == 0;
          });
        if (m != Mark::twice) return false;
        const Culprit c = culpritOf(calls, p);
        return c.call && !c.edge;
      }))
    return message;
  if (firstOf(is(Mark::twice))) return message;
  firstOf([&](const Point& p) {
    const Mark m = j.at(p.x, p.y);
    return m == Mark::extra || m == Mark::missing;
  });
  return message;
}

// Each thread counts in a picture of its own, 4 bytes a pixel: at most
// this much in all.
const std::size_t COUNTS_MEMORY = std::size_t(256) << 20;
// Fewer calls than this a thread are not worth one.
const std::size_t CALLS_PER_THREAD = 64;

// How often the calls judged exactly (not as sets) cover each pixel of the
// picture; the calls of a busy picture counted on several threads, each a
// run of them.
std::vector<std::uint32_t> exactCounts(const std::vector<Call>& calls,
                                       const Counts& picture) {
  const std::size_t pixels =
      std::size_t(picture.width()) * std::size_t(picture.height());
  std::size_t n = std::thread::hardware_concurrency();
  n = std::min({std::max<std::size_t>(n, 1),
                COUNTS_MEMORY / (4 * std::max<std::size_t>(pixels, 1)),
                calls.size() / CALLS_PER_THREAD + 1});
  n = std::max<std::size_t>(n, 1);
  std::vector<std::vector<std::uint32_t>> shares(
      n, std::vector<std::uint32_t>(pixels));
  std::vector<std::exception_ptr> failures(n);
  const auto count = [&](std::size_t k) {
    try {
      for (std::size_t c = calls.size() * k / n; c < calls.size() * (k + 1) / n;
           ++c) {
        const Primitive& primitive = check::primitive(calls[c].shape);
        const int* args = calls[c].args.data();
        if (primitive.pixelSet) continue;
        for (const Run& run : primitive.runs(args)) {
          if (run.y < 0 || run.y >= picture.height()) continue;
          const int x0 = std::max(run.x0, 0);
          const int x1 = std::min(run.x1, picture.width() - 1);
          for (int x = x0; x <= x1; ++x)
            ++shares[k][indexOf(picture, {x, run.y})];
        }
      }
    } catch (...) {
      failures[k] = std::current_exception();
    }
  };
  std::vector<std::thread> workers;
  for (std::size_t k = 1; k < n; ++k) workers.emplace_back(count, k);
  count(0);
  for (std::thread& worker : workers) worker.join();
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
  for (std::size_t k = 1; k < n; ++k)
    for (std::size_t i = 0; i < pixels; ++i) shares[0][i] += shares[k][i];
  return std::move(shares[0]);
}

}  // namespace

Judgement judge(const std::vector<Call>& calls, const Counts& written,
                const Counts* given) {
  Judgement j;
  j.width = written.width();
  j.height = written.height();
  const std::size_t pixels = std::size_t(j.width) * std::size_t(j.height);
  j.marks.assign(pixels, Mark::empty);
  j.expected.assign(pixels, 0);

  // How often the exact calls and the given writes cover each pixel
  // (exact); for the sets how many of their calls pass through it and the
  // pixels taken by a slot: its one written beyond the exact share, or for
  // a tie with both so written, one of them that no other slot has taken
  // yet; a slot with none so written lacks its first.
  std::vector<std::uint32_t> exact = exactCounts(calls, written);
  if (given)
    for (std::size_t i = 0; i < pixels; ++i)
      exact[i] += (*given)(int(i % std::size_t(j.width)),
                           int(i / std::size_t(j.width)));
  const auto writtenBeyond = [&](const Point& p) {
    return written(p.x, p.y) > exact[indexOf(written, p)];
  };
  std::vector<std::uint32_t> through(pixels);
  std::vector<std::uint8_t> taken(pixels), lacking(pixels);
  std::vector<Slot> ties;
  for (const Call& call : calls) {
    const Primitive& primitive = check::primitive(call.shape);
    if (!primitive.pixelSet) continue;
    for (const Slot& slot : primitive.expect(call.args.data())) {
      std::size_t kept = 0, writtenOnes = 0;
      for (const Point& p : slot) {
        if (!inside(written, p)) continue;
        ++kept;
        ++through[indexOf(written, p)];
        writtenOnes += writtenBeyond(p);
      }
      if (kept == 0) continue;
      if (writtenOnes == 0) {
        for (const Point& p : slot)
          if (inside(written, p)) {
            lacking[indexOf(written, p)] = 1;
            break;
          }
      } else if (writtenOnes == 1) {
        for (const Point& p : slot)
          if (inside(written, p) && writtenBeyond(p))
            taken[indexOf(written, p)] = 1;
      } else {
        ties.push_back(slot);
      }
    }
  }
  for (const Slot& slot : ties)
    for (const Point& p : slot)
      if (!taken[indexOf(written, p)]) {
        taken[indexOf(written, p)] = 1;
        break;
      }

  findPixel(j, [&](const Point& p) {
    const std::size_t i = indexOf(written, p);
    const std::uint32_t w = written(p.x, p.y);
    const std::uint32_t due = exact[i] + taken[i] + lacking[i];
    j.expected[i] = due > 0;
    Mark& m = j.marks[i];
    if (w == 0)
      m = due > 0 ? Mark::missing : Mark::empty;
    else if (due == 0)
      m = Mark::extra;
    else if (w < due)
      m = Mark::missing;
    else if (w > due && through[i] == 0)
      m = Mark::twice;
    else
      m = Mark::right;
    j.overwritten +=
        m == Mark::right && through[i] > 0 && w > exact[i] + through[i];
    j.missing += m == Mark::missing;
    j.extra += m == Mark::extra;
    j.twice += m == Mark::twice;
    return false;
  });
  if (!j.pass()) j.message = diagnose(calls, written, given, j);
  return j;
}

std::string reasonAt(const std::vector<Call>& calls, const Counts& written,
                     const Judgement& j, const Point& p, const Counts* given) {
  switch (j.at(p.x, p.y)) {
    case Mark::extra:
      return reasonAt(calls, p, true, false).text;
    case Mark::missing:
      return reasonAt(calls, p, false, true).text;
    case Mark::twice:
      return twiceReason(calls, p, written(p.x, p.y), dueAt(calls, given, p));
    case Mark::right:
      return std::any_of(calls.begin(), calls.end(),
                         [&](const Call& call) { return covers(call, p); })
                 ? reasonAt(calls, p, true, true).text
                 : "";
    default:
      return "";
  }
}

std::string definitionAt(const std::vector<Call>& calls, const Point& p) {
  const bool covered = std::any_of(calls.begin(), calls.end(),
                                   [&](const Call& c) { return covers(c, p); });
  // Of a covered pixel the rule it keeps; of another, why a write of it
  // would be extra.
  return (covered ? "written: " : "not written: ") +
         reasonAt(calls, p, true, covered).text;
}

}  // namespace check
