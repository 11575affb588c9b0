#include "tools/check/rules.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <utility>

namespace check {

bool operator==(const Point& a, const Point& b) {
  return a.x == b.x && a.y == b.y;
}
bool operator<(const Point& a, const Point& b) {
  return a.y != b.y ? a.y < b.y : a.x < b.x;
}

namespace {

using i64 = std::int64_t;

i64 floorDiv(i64 num, i64 den) {  // den > 0
  const i64 q = num / den;
  return q * den > num ? q - 1 : q;
}

// The largest k with k * k <= n, for n >= 0.
i64 isqrt(i64 n) {
  i64 k = i64(std::sqrt(double(n)));
  while (k * k > n) --k;
  while ((k + 1) * (k + 1) <= n) ++k;
  return k;
}

// Twice the signed area of abc: positive when c lies left of a -> b.
i64 orient(const Point& a, const Point& b, const Point& c) {
  return i64(b.x - a.x) * (c.y - a.y) - i64(b.y - a.y) * (c.x - a.x);
}

}  // namespace

Expectation expectLine(int x0, int y0, int x1, int y1) {
  const bool steep = std::abs(i64(y1) - y0) > std::abs(i64(x1) - x0);
  // u along the major axis, v along the minor one.
  const i64 u0 = steep ? y0 : x0, v0 = steep ? x0 : y0;
  const i64 du = steep ? i64(y1) - y0 : i64(x1) - x0;
  const i64 dv = steep ? i64(x1) - x0 : i64(y1) - y0;
  const auto at = [&](i64 u, i64 v) {
    return steep ? Point{int(v), int(u)} : Point{int(u), int(v)};
  };
  if (du == 0) return {{at(u0, v0)}};
  Expectation slots;
  const i64 steps = std::abs(du), direction = du < 0 ? -1 : 1;
  for (i64 i = 0; i <= steps; ++i) {
    // The ideal line's minor coordinate is v0 + num / den exactly.
    const i64 num = dv * i, den = steps;
    const i64 below = floorDiv(num, den), rest = num - below * den;
    const i64 u = u0 + direction * i;
    if (2 * rest < den)
      slots.push_back({at(u, v0 + below)});
    else if (2 * rest > den)
      slots.push_back({at(u, v0 + below + 1)});
    else  // exactly half-way
      slots.push_back({at(u, v0 + below), at(u, v0 + below + 1)});
  }
  return slots;
}

Expectation expectTriangle(int x0, int y0, int x1, int y1, int x2, int y2) {
  Point a{x0, y0}, b{x1, y1}, c{x2, y2};
  const i64 area = orient(a, b, c);
  if (area == 0) return {};
  if (area < 0) std::swap(b, c);  // counter-clockwise: inside is left
  const Point edges[3][2] = {{a, b}, {b, c}, {c, a}};
  bool topLeft[3];
  for (int e = 0; e < 3; ++e) {
    const int dx = edges[e][1].x - edges[e][0].x;
    const int dy = edges[e][1].y - edges[e][0].y;
    // Going left along a horizontal edge, the inside is below: a top edge.
    // Going down, the inside is to the right: a left edge.
    topLeft[e] = (dy == 0 && dx < 0) || dy < 0;
  }
  Expectation slots;
  const int xmin = std::min({x0, x1, x2}), xmax = std::max({x0, x1, x2});
  const int ymin = std::min({y0, y1, y2}), ymax = std::max({y0, y1, y2});
  for (int y = ymin; y <= ymax; ++y)
    for (int x = xmin; x <= xmax; ++x) {
      bool written = true;
      for (int e = 0; e < 3 && written; ++e) {
        const i64 side = orient(edges[e][0], edges[e][1], {x, y});
        written = side > 0 || (side == 0 && topLeft[e]);
      }
      if (written) slots.push_back({{x, y}});
    }
  return slots;
}

Expectation expectCircle(int mx, int my, int r) {
  std::set<Point> points;
  for (i64 x = 0; x <= r; ++x) {
    const i64 n = i64(r) * r - x * x;
    const i64 k = isqrt(n);
    // sqrt(n) is never exactly k + 1/2 for a whole n.
    const i64 y = n - k * k > k ? k + 1 : k;
    if (x > y) break;
    for (const auto& [u, v] : {std::pair<i64, i64>{x, y}, {y, x}})
      for (const i64 su : {-1, 1})
        for (const i64 sv : {-1, 1})
          points.insert({int(mx + su * u), int(my + sv * v)});
  }
  Expectation slots;
  for (const Point& p : points) slots.push_back({p});
  return slots;
}

Judgement judge(const Expectation& expectation,
                const std::vector<Point>& written) {
  const std::set<Point> drawn(written.begin(), written.end());
  std::set<Point> accounted;
  Judgement j;
  for (const Slot& slot : expectation) {
    bool found = false;
    for (const Point& p : slot) {
      accounted.insert(p);
      if (!drawn.count(p)) continue;
      if (found) {
        j.extra.push_back(p);  // both pixels of a tie
      } else {
        found = true;
        j.right.push_back(p);
        j.expected.push_back(p);
      }
    }
    if (!found && !slot.empty()) {
      j.missing.push_back(slot.front());
      j.expected.push_back(slot.front());
    }
  }
  for (const Point& p : drawn)
    if (!accounted.count(p)) j.extra.push_back(p);
  for (auto* list : {&j.expected, &j.right, &j.missing, &j.extra})
    std::sort(list->begin(), list->end());
  return j;
}

}  // namespace check
