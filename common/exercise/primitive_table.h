#pragma once

// The primitives the definitions know, one entry each, in the order of
// Rasterizer2D's members: what a call of one is named (in code, in the
// record and in a case file), how many arguments it takes and what a
// correct one draws. The checker's case files and exercises, the judge,
// the expected picture and the grader's columns all read this table.

#include <cstddef>
#include <string>
#include <vector>

#include "common/exercise/rules.h"

class Rasterizer2D;

namespace check {

enum class Shape { line, rectangle, triangle, circle };

// The pixels from (x0, y0) to (x1, y1), both corners included.
struct Box {
  int x0, y0, x1, y1;
  bool holds(const Point& p) const {
    return x0 <= p.x && p.x <= x1 && y0 <= p.y && p.y <= y1;
  }
};

struct Primitive {
  Shape shape;
  const char* name;      // "line"
  std::size_t argCount;  // in the order of the Rasterizer2D arguments
  // One of the exercises, which the checker judges and the grader counts;
  // the rectangle comes complete.
  bool exercise;
  // Judged as a set of pixels, each written at least once, so that writing
  // one again is allowed (lines and circles); else every pixel exactly as
  // often as the calls cover it.
  bool pixelSet;
  // What a correct one writes, whether p is one of those pixels, and what
  // the definition says of p (rules.h); each takes the call's arguments.
  Expectation (*expect)(const int* args);
  bool (*covers)(const int* args, const Point& p);
  Reason (*reason)(const int* args, const Point& p, bool written);
  // A box that holds every pixel it covers and every pixel its reason puts
  // at distance 0, so that a pixel outside it need not be asked about.
  Box (*bounds)(const int* args);
  // Set for every primitive not judged as a pixel set (rectangles,
  // triangles), where every pixel written is one slot of its own: the same
  // pixels as one run a row (rules.h), for pictures of many large ones.
  // Null for the others, whose slots may hold two.
  std::vector<Run> (*runs)(const int* args);
  // Calls it on the rasterizer.
  void (*draw)(Rasterizer2D& rasterizer, const int* args);
};

constexpr std::size_t PRIMITIVE_COUNT = 4;
extern const Primitive PRIMITIVES[PRIMITIVE_COUNT];

const Primitive& primitive(Shape shape);
// "line".
const char* name(Shape shape);
// The primitive called `name`, or null.
const Primitive* primitiveNamed(const std::string& name);
// The exercises, in the table's order.
std::vector<Shape> exercises();
// The exercise called `word`; false for any other word.
bool shapeNamed(const std::string& word, Shape& shape);
// Lines and circles may write a pixel more often than their calls pass
// through it; triangles and rectangles may not.
inline bool mayWriteTwice(Shape shape) { return primitive(shape).pixelSet; }

}  // namespace check
