#include "common/exercise/rules.h"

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
bool operator!=(const Point& a, const Point& b) { return !(a == b); }
bool operator<(const Point& a, const Point& b) {
  return a.y != b.y ? a.y < b.y : a.x < b.x;
}
std::string text(const Point& p) {
  return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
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

// The integer nearest sqrt(n), n >= 0; sqrt(n) is never exactly k + 1/2
// for a whole n.
i64 nearestRoot(i64 n) {
  const i64 k = isqrt(n);
  return n - k * k > k ? k + 1 : k;
}

// Twice the signed area of abc: positive when c lies left of a -> b.
i64 orient(const Point& a, const Point& b, const Point& c) {
  return i64(b.x - a.x) * (c.y - a.y) - i64(b.y - a.y) * (c.x - a.x);
}

// num / den (den > 0) in decimals: one, or as many as it takes (up to 6)
// for the printed value to fall on the same side of the half-way point
// between two rows as the value itself, since that decides the nearest.
std::string decimal(i64 num, i64 den) {
  const i64 whole = floorDiv(num, den);
  const i64 rest = num - whole * den;  // 0 <= rest < den
  const int side = (2 * rest > den) - (2 * rest < den);
  i64 scale = 1;
  for (int digits = 1; digits <= 6; ++digits) {
    scale *= 10;
    // rest / den rounded to `digits` decimals, half up.
    const i64 scaled = floorDiv(2 * rest * scale + den, 2 * den);
    const int printedSide = (2 * scaled > scale) - (2 * scaled < scale);
    if (printedSide != side && digits < 6) continue;
    const i64 units = whole + scaled / scale, fraction = scaled % scale;
    std::string digitsText = std::to_string(fraction);
    digitsText.insert(0, std::size_t(digits) - digitsText.size(), '0');
    return std::to_string(units) + "." + digitsText;
  }
  return "";
}

// A real value in decimals the same way, for the circle's sqrt: `side`
// says exactly (from whole numbers) on which side of whole + 1/2 it lies.
std::string decimal(double value, i64 whole, int side) {
  for (int digits = 1; digits <= 6; ++digits) {
    const double scale = std::pow(10.0, digits);
    const double printed = std::floor(value * scale + 0.5) / scale;
    const double half = double(whole) + 0.5;
    const int printedSide = (printed > half) - (printed < half);
    if (printedSide != side && digits < 6) continue;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", digits, printed);
    return buffer;
  }
  return "";
}

// A line in major (u) and minor (v) coordinates.
struct LineFrame {
  bool steep;
  i64 u0, v0, du, dv, steps, direction;
  LineFrame(int x0, int y0, int x1, int y1)
      : steep(std::abs(i64(y1) - y0) > std::abs(i64(x1) - x0)),
        u0(steep ? y0 : x0),
        v0(steep ? x0 : y0),
        du(steep ? i64(y1) - y0 : i64(x1) - x0),
        dv(steep ? i64(x1) - x0 : i64(y1) - y0),
        steps(std::abs(du)),
        direction(du < 0 ? -1 : 1) {}
  Point at(i64 u, i64 v) const {
    return steep ? Point{int(v), int(u)} : Point{int(u), int(v)};
  }
  i64 uOf(const Point& p) const { return steep ? p.y : p.x; }
  i64 vOf(const Point& p) const { return steep ? p.x : p.y; }
  // The ideal line's minor coordinate at step i is v0 + num / steps.
  i64 num(i64 i) const { return dv * i; }
};

}  // namespace

Expectation expectLine(int x0, int y0, int x1, int y1) {
  const LineFrame f(x0, y0, x1, y1);
  if (f.du == 0) return {Slot(f.at(f.u0, f.v0))};
  Expectation slots;
  for (i64 i = 0; i <= f.steps; ++i) {
    const i64 num = f.num(i), den = f.steps;
    const i64 below = floorDiv(num, den), rest = num - below * den;
    const i64 u = f.u0 + f.direction * i;
    if (2 * rest < den)
      slots.emplace_back(f.at(u, f.v0 + below));
    else if (2 * rest > den)
      slots.emplace_back(f.at(u, f.v0 + below + 1));
    else if (f.dv > 0)  // exactly half-way: the step toward the end first
      slots.emplace_back(f.at(u, f.v0 + below + 1), f.at(u, f.v0 + below));
    else
      slots.emplace_back(f.at(u, f.v0 + below), f.at(u, f.v0 + below + 1));
  }
  return slots;
}

Expectation expectRectangle(int x0, int y0, int x1, int y1) {
  const auto [xmin, xmax] = std::minmax(x0, x1);
  const auto [ymin, ymax] = std::minmax(y0, y1);
  Expectation slots;
  for (int y = ymin; y <= ymax; ++y)
    for (int x = xmin; x <= xmax; ++x) slots.emplace_back(Point{x, y});
  return slots;
}

namespace {

// A triangle counter-clockwise, its edges and which of them it owns.
struct TriangleFrame {
  Point edges[3][2];
  bool topLeft[3];
  i64 area;
  TriangleFrame(int x0, int y0, int x1, int y1, int x2, int y2) {
    Point a{x0, y0}, b{x1, y1}, c{x2, y2};
    area = orient(a, b, c);
    if (area < 0) std::swap(b, c);  // counter-clockwise: inside is left
    const Point corners[3][2] = {{a, b}, {b, c}, {c, a}};
    for (int e = 0; e < 3; ++e) {
      edges[e][0] = corners[e][0];
      edges[e][1] = corners[e][1];
      // Going left along a horizontal edge, the inside is below: a top
      // edge. Going down, the inside is to the right: a left edge.
      topLeft[e] = (dy(e) == 0 && dx(e) < 0) || dy(e) < 0;
    }
  }
  int dx(int e) const { return edges[e][1].x - edges[e][0].x; }
  int dy(int e) const { return edges[e][1].y - edges[e][0].y; }
  i64 side(int e, const Point& p) const {
    return orient(edges[e][0], edges[e][1], p);
  }
  const char* kind(int e) const {
    if (dy(e) == 0) return dx(e) < 0 ? "top" : "bottom";
    return dy(e) < 0 ? "left" : "right";
  }
  bool owns(const Point& p) const {
    if (area == 0) return false;
    for (int e = 0; e < 3; ++e) {
      const i64 s = side(e, p);
      if (s < 0 || (s == 0 && !topLeft[e])) return false;
    }
    return true;
  }
  // Outside every edge it lies beyond; inside or on the boundary: 0.
  double outside(const Point& p) const {
    double most = 0;
    for (int e = 0; e < 3; ++e) {
      const double length = std::hypot(dx(e), dy(e));
      if (side(e, p) < 0) most = std::max(most, -double(side(e, p)) / length);
    }
    return most;
  }
  // The first edge through p that the triangle owns (or does not).
  int edgeThrough(const Point& p, bool owned) const {
    for (int e = 0; e < 3; ++e)
      if (side(e, p) == 0 && topLeft[e] == owned) return e;
    return -1;
  }
};

}  // namespace

Expectation expectTriangle(int x0, int y0, int x1, int y1, int x2, int y2) {
  const TriangleFrame t(x0, y0, x1, y1, x2, y2);
  Expectation slots;
  if (t.area == 0) return slots;
  const int xmin = std::min({x0, x1, x2}), xmax = std::max({x0, x1, x2});
  const int ymin = std::min({y0, y1, y2}), ymax = std::max({y0, y1, y2});
  for (int y = ymin; y <= ymax; ++y)
    for (int x = xmin; x <= xmax; ++x)
      if (t.owns({x, y})) slots.emplace_back(Point{x, y});
  return slots;
}

std::vector<Run> rectangleRuns(int x0, int y0, int x1, int y1) {
  const auto [xmin, xmax] = std::minmax(x0, x1);
  const auto [ymin, ymax] = std::minmax(y0, y1);
  std::vector<Run> runs;
  for (int y = ymin; y <= ymax; ++y) runs.push_back({xmin, xmax, y});
  return runs;
}

std::vector<Run> triangleRuns(int x0, int y0, int x1, int y1, int x2, int y2) {
  const TriangleFrame t(x0, y0, x1, y1, x2, y2);
  std::vector<Run> runs;
  if (t.area == 0) return runs;
  const int xmin = std::min({x0, x1, x2}), xmax = std::max({x0, x1, x2});
  const int ymin = std::min({y0, y1, y2}), ymax = std::max({y0, y1, y2});
  for (int y = ymin; y <= ymax; ++y) {
    // Along the row an edge's side is c - dy x: at least 0 where the
    // triangle owns the edge, else at least 1 (TriangleFrame::owns).
    i64 first = xmin, last = xmax;
    for (int e = 0; e < 3; ++e) {
      const i64 c = t.side(e, {0, y}), dy = t.dy(e);
      const i64 room = c - (t.topLeft[e] ? 0 : 1);  // dy x <= room
      if (dy > 0)
        last = std::min(last, floorDiv(room, dy));
      else if (dy < 0)
        first = std::max(first, -floorDiv(room, -dy));
      else if (room < 0)
        first = last + 1;
    }
    if (first <= last) runs.push_back({int(first), int(last), y});
  }
  return runs;
}

Expectation expectCircle(int mx, int my, int r) {
  std::set<Point> points;
  for (i64 x = 0; x <= r; ++x) {
    const i64 y = nearestRoot(i64(r) * r - x * x);
    if (x > y) break;
    for (const auto& [u, v] : {std::pair<i64, i64>{x, y}, {y, x}})
      for (const i64 su : {-1, 1})
        for (const i64 sv : {-1, 1})
          points.insert({int(mx + su * u), int(my + sv * v)});
  }
  Expectation slots;
  for (const Point& p : points) slots.emplace_back(p);
  return slots;
}

bool lineCovers(int x0, int y0, int x1, int y1, const Point& p) {
  const LineFrame f(x0, y0, x1, y1);
  if (f.du == 0) return p == Point{x0, y0};
  const i64 i = (f.uOf(p) - f.u0) * f.direction;
  if (i < 0 || i > f.steps) return false;
  const i64 num = f.v0 * f.steps + f.num(i), den = f.steps;
  const i64 below = floorDiv(num, den), rest = num - below * den;
  const i64 v = f.vOf(p);
  if (2 * rest == den) return v == below || v == below + 1;
  return v == (2 * rest < den ? below : below + 1);
}

bool rectangleCovers(int x0, int y0, int x1, int y1, const Point& p) {
  return std::min(x0, x1) <= p.x && p.x <= std::max(x0, x1) &&
         std::min(y0, y1) <= p.y && p.y <= std::max(y0, y1);
}

bool triangleCovers(int x0, int y0, int x1, int y1, int x2, int y2,
                    const Point& p) {
  return TriangleFrame(x0, y0, x1, y1, x2, y2).owns(p);
}

bool circleCovers(int mx, int my, int r, const Point& p) {
  const i64 dx = std::abs(i64(p.x) - mx), dy = std::abs(i64(p.y) - my);
  // (dx, dy) is (x, y) or (y, x) of a point of the first octant's reading.
  for (const auto& [along, across] : {std::pair<i64, i64>{dx, dy}, {dy, dx}}) {
    if (along > r) continue;
    const i64 y = nearestRoot(i64(r) * r - along * along);
    if (along <= y && across == y) return true;
  }
  return false;
}

Reason lineReason(int x0, int y0, int x1, int y1, const Point& p,
                  bool written) {
  const LineFrame f(x0, y0, x1, y1);
  const Point start{x0, y0}, end{x1, y1};
  const char* const minor = f.steep ? "column" : "row";
  const char* const major = f.steep ? "row" : "column";
  const std::string at = text(p);
  const i64 i = (f.uOf(p) - f.u0) * f.direction;
  if (!written) {
    if (p == start) return {"start point " + at + " not written", 0};
    if (p == end) return {"end point " + at + " not written", 0};
  }
  if (f.du == 0 && p == start)
    return {"pixel " + at + " is the line's one pixel", 0};
  if (f.du == 0 || i < 0 || i > f.steps) {
    // Beyond the end points, the distance from the nearer.
    const double distance = std::min(std::hypot(p.x - x0, p.y - y0),
                                     std::hypot(p.x - x1, p.y - y1));
    if (!written) return {"pixel " + at + " is not on the line", distance};
    const bool before = f.du == 0 || i < 0;
    return {"pixel " + at +
                (f.du == 0 ? " lies off the line, which is the one pixel " +
                                 text(start)
                 : before ? " lies before the start point " + text(start)
                          : " lies beyond the end point " + text(end)),
            distance};
  }
  const i64 num = f.v0 * f.steps + f.num(i), den = f.steps;
  const std::string ideal = decimal(num, den);
  const i64 below = floorDiv(num, den), rest = num - below * den;
  const i64 v = f.vOf(p);
  const double distance = std::abs(double(v * den - num)) / double(den);
  const std::string where = major + std::string(" ") + std::to_string(f.uOf(p));
  if (2 * rest == den && (v == below || v == below + 1)) {
    if (written)
      return {"pixel " + at + ": one pixel per " + major +
                  "; where the ideal line passes half-way (" + ideal +
                  "), either " + minor + " is right, not both",
              0};
    return {where + " has no pixel: the ideal line passes half-way (" + ideal +
                ") between " + minor + "s " + std::to_string(below) + " and " +
                std::to_string(below + 1),
            distance};
  }
  const i64 nearest = 2 * rest < den ? below : below + 1;
  if (written && v == nearest)
    return {"pixel " + at + ": one pixel per " + major + ", and " + at +
                " is the nearest",
            0};
  if (written)
    return {"pixel " + at + ": " + std::to_string(v) + " is not the nearest " +
                minor + " to the ideal line (" + ideal + ")",
            distance};
  return {"pixel " + at + " not written: the nearest " + minor +
              " to the ideal line (" + ideal + ") in " + where,
          distance};
}

Reason rectangleReason(int x0, int y0, int x1, int y1, const Point& p,
                       bool written) {
  const std::string at = "pixel " + text(p);
  // How far p lies outside, in whole pixels along either axis.
  const int beyondX =
      std::max({std::min(x0, x1) - p.x, p.x - std::max(x0, x1), 0});
  const int beyondY =
      std::max({std::min(y0, y1) - p.y, p.y - std::max(y0, y1), 0});
  const double outside = std::max(beyondX, beyondY);
  if (outside > 0)
    return {at + (written ? " lies outside the rectangle"
                          : " is not in the rectangle"),
            outside};
  return {at + (written ? " lies in the rectangle"
                        : " in the rectangle not written"),
          0};
}

Reason triangleReason(int x0, int y0, int x1, int y1, int x2, int y2,
                      const Point& p, bool written) {
  const TriangleFrame t(x0, y0, x1, y1, x2, y2);
  const std::string at = "pixel " + text(p);
  if (t.area == 0) {
    // It explains a pixel written among its corners; one further away, by
    // the whole pixels it lies beyond them.
    const int beyondX = std::max(
        {std::min({x0, x1, x2}) - p.x, p.x - std::max({x0, x1, x2}), 0});
    const int beyondY = std::max(
        {std::min({y0, y1, y2}) - p.y, p.y - std::max({y0, y1, y2}), 0});
    return {at + ": the triangle has no area (its corners lie on one line),"
                 " so it writes no pixel",
            written ? double(std::max(beyondX, beyondY)) : 1e9};
  }
  const double outside = t.outside(p);
  if (outside > 0)
    return {at + (written ? " lies outside the triangle"
                          : " is not in the triangle"),
            outside};
  if (written) {
    const int e = t.edgeThrough(p, false);
    if (e >= 0) return {at + " lies on a " + t.kind(e) + " edge", 0};
    const int owned = t.edgeThrough(p, true);
    if (owned >= 0)
      return {
          at + " lies on a " + t.kind(owned) + " edge, which the triangle owns",
          0};
    return {at + " lies inside the triangle", 0};
  }
  const int e = t.edgeThrough(p, true);
  if (e >= 0 && t.edgeThrough(p, false) < 0)
    return {at + " not written: it lies on a " + std::string(t.kind(e)) +
                " edge, which the triangle owns",
            0};
  if (t.edgeThrough(p, false) >= 0)
    return {at + " is not the triangle's: it lies on a " +
                std::string(t.kind(t.edgeThrough(p, false))) + " edge",
            1e9};
  return {at + " inside the triangle not written", 0};
}

const char* unownedEdge(int x0, int y0, int x1, int y1, int x2, int y2,
                        const Point& p) {
  const TriangleFrame t(x0, y0, x1, y1, x2, y2);
  if (t.area == 0 || t.outside(p) > 0) return nullptr;
  const int e = t.edgeThrough(p, false);
  return e >= 0 ? t.kind(e) : nullptr;
}

namespace {

// How the circle's definition reads p: in its column (|dx| <= |dy|, the
// row nearest the circle) or its row. Null when that reading has no pixel
// of the circle (past the octant's end, or beyond the radius).
struct CircleReading {
  bool valid;
  bool byColumn;  // p's row judged against its column
  i64 ideal;      // nearest distance from the centre along the minor
  double exact;   // sqrt(r^2 - along^2)
  i64 whole;      // floor of exact
  int side;       // exact against whole + 1/2
};

CircleReading readCircle(int r, i64 along, bool byColumn) {
  const i64 a = std::abs(along);
  if (a > r) return {false, byColumn, 0, 0, 0, 0};
  const i64 n = i64(r) * r - a * a;
  const i64 k = isqrt(n);
  const i64 nearest = nearestRoot(n);
  if (a > nearest) return {false, byColumn, 0, 0, 0, 0};
  // sqrt(n) against k + 1/2: n against k^2 + k + 1/4.
  const int side = n - k * k > k ? 1 : -1;
  return {true, byColumn, nearest, std::sqrt(double(n)), k, side};
}

}  // namespace

Reason circleReason(int mx, int my, int r, const Point& p, bool written) {
  const i64 dx = i64(p.x) - mx, dy = i64(p.y) - my;
  const std::string at = "pixel " + text(p);
  CircleReading best{false, true, 0, 0, 0, 0};
  double bestDistance = 0;
  for (const bool byColumn : {true, false}) {
    const CircleReading reading = readCircle(r, byColumn ? dx : dy, byColumn);
    if (!reading.valid) continue;
    const i64 minor = std::abs(byColumn ? dy : dx);
    const double distance = std::abs(double(minor) - reading.exact);
    if (!best.valid || distance < bestDistance) {
      best = reading;
      bestDistance = distance;
    }
  }
  if (!best.valid)
    return {
        at + (written ? " lies outside the circle" : " is not on the circle"),
        1e9};
  const bool byColumn = best.byColumn;
  const i64 sign = (byColumn ? dy : dx) < 0 ? -1 : 1;
  const i64 centre = byColumn ? my : mx;
  const std::string word = byColumn ? "row" : "column";
  // The ideal coordinate, centre + sign * sqrt(...), read from the side of
  // the centre p lies on; its own decimals, mirrored for a negative sign.
  const double exact = double(centre) + double(sign) * best.exact;
  const i64 whole = sign > 0 ? centre + best.whole : centre - best.whole - 1;
  const int side = sign > 0 ? best.side : -best.side;
  const std::string ideal = decimal(exact, whole, side);
  const i64 value = byColumn ? p.y : p.x;
  const i64 nearest = centre + sign * best.ideal;
  const std::string where =
      (byColumn ? "column " : "row ") + std::to_string(byColumn ? p.x : p.y);
  if (written && value == nearest) return {at + " lies on the circle", 0};
  if (written)
    return {at + ": " + std::to_string(value) + " is not the nearest " + word +
                " to the circle (" + ideal + ")",
            bestDistance};
  return {at + " not written: the nearest " + word + " to the circle (" +
              ideal + ") in " + where,
          bestDistance};
}

bool inOctant(int octant, int dx, int dy) {
  // Octant i, mirrored and turned into the first: 0 <= v <= u.
  const bool swap = octant % 4 == 1 || octant % 4 == 2;
  const int sx = octant >= 2 && octant <= 5 ? -1 : 1;
  const int sy = octant >= 4 ? -1 : 1;
  const int u = swap ? sy * dy : sx * dx, v = swap ? sx * dx : sy * dy;
  return 0 <= v && v <= u;
}

bool ownOfOctant(int octant, int dx, int dy) {
  // Off its boundary: on no axis and no diagonal.
  return inOctant(octant, dx, dy) && dx != 0 && dy != 0 &&
         std::abs(dx) != std::abs(dy);
}

std::string octantName(int octant) {
  static const char* const names[OCTANTS] = {
      "east to north-east (0 <= dy <= dx)",
      "north-east to north (0 <= dx <= dy)",
      "north to north-west (0 <= -dx <= dy)",
      "north-west to west (0 <= dy <= -dx)",
      "west to south-west (0 <= -dy <= -dx)",
      "south-west to south (0 <= -dx <= -dy)",
      "south to south-east (0 <= dx <= -dy)",
      "south-east to east (0 <= -dy <= dx)",
  };
  return std::string("octant ") + names[octant];
}

}  // namespace check
