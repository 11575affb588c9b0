#include "common/exercise/primitive_table.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "common/image.h"
#include "common/rasterizer2d.h"

namespace check {

namespace {

Box around(std::initializer_list<int> xs, std::initializer_list<int> ys) {
  return {std::min(xs), std::min(ys), std::max(xs), std::max(ys)};
}

Box ends(const int* a) { return around({a[0], a[2]}, {a[1], a[3]}); }

}  // namespace

const Primitive PRIMITIVES[PRIMITIVE_COUNT] = {
    {Shape::line, "line", 4, true, true,
     [](const int* a) { return expectLine(a[0], a[1], a[2], a[3]); },
     [](const int* a, const Point& p) {
       return lineCovers(a[0], a[1], a[2], a[3], p);
     },
     [](const int* a, const Point& p, bool written) {
       return lineReason(a[0], a[1], a[2], a[3], p, written);
     },
     ends, nullptr,
     [](Rasterizer2D& r, const int* a) { r.line(a[0], a[1], a[2], a[3]); }},
    {Shape::rectangle, "rectangle", 4, false, false,
     [](const int* a) { return expectRectangle(a[0], a[1], a[2], a[3]); },
     [](const int* a, const Point& p) {
       return rectangleCovers(a[0], a[1], a[2], a[3], p);
     },
     [](const int* a, const Point& p, bool written) {
       return rectangleReason(a[0], a[1], a[2], a[3], p, written);
     },
     ends, [](const int* a) { return rectangleRuns(a[0], a[1], a[2], a[3]); },
     [](Rasterizer2D& r, const int* a) {
       r.rectangle(a[0], a[1], a[2], a[3]);
     }},
    {Shape::triangle, "triangle", 6, true, false,
     [](const int* a) {
       return expectTriangle(a[0], a[1], a[2], a[3], a[4], a[5]);
     },
     [](const int* a, const Point& p) {
       return triangleCovers(a[0], a[1], a[2], a[3], a[4], a[5], p);
     },
     [](const int* a, const Point& p, bool written) {
       return triangleReason(a[0], a[1], a[2], a[3], a[4], a[5], p, written);
     },
     [](const int* a) {
       return around({a[0], a[2], a[4]}, {a[1], a[3], a[5]});
     },
     [](const int* a) {
       return triangleRuns(a[0], a[1], a[2], a[3], a[4], a[5]);
     },
     [](Rasterizer2D& r, const int* a) {
       r.triangle(a[0], a[1], a[2], a[3], a[4], a[5]);
     }},
    {Shape::circle, "circle", 3, true, true,
     [](const int* a) { return expectCircle(a[0], a[1], a[2]); },
     [](const int* a, const Point& p) {
       return circleCovers(a[0], a[1], a[2], p);
     },
     [](const int* a, const Point& p, bool written) {
       return circleReason(a[0], a[1], a[2], p, written);
     },
     [](const int* a) {
       const auto clamped = [](std::int64_t v) {
         return int(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
       };
       const std::int64_t r = std::abs(std::int64_t(a[2]));
       return around({clamped(a[0] - r), clamped(a[0] + r)},
                     {clamped(a[1] - r), clamped(a[1] + r)});
     },
     nullptr,
     [](Rasterizer2D& r, const int* a) { r.circle(a[0], a[1], a[2]); }},
};

const Primitive& primitive(Shape shape) {
  const Primitive& p = PRIMITIVES[std::size_t(shape)];
  DOTLOOM_CHECK(p.shape == shape);
  return p;
}

const char* name(Shape shape) { return primitive(shape).name; }

const Primitive* primitiveNamed(const std::string& name) {
  for (const Primitive& p : PRIMITIVES)
    if (name == p.name) return &p;
  return nullptr;
}

std::vector<Shape> exercises() {
  std::vector<Shape> shapes;
  for (const Primitive& p : PRIMITIVES)
    if (p.exercise) shapes.push_back(p.shape);
  return shapes;
}

bool shapeNamed(const std::string& word, Shape& shape) {
  const Primitive* p = primitiveNamed(word);
  if (!p || !p->exercise) return false;
  shape = p->shape;
  return true;
}

}  // namespace check
