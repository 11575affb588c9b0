// The list of the primitives, one entry each,
//   DOTLOOM_PRIMITIVE(name, body, (parameters), (arguments))
// under what a correct one draws. It is the one place that names them:
// common/rasterizer2d.h includes it twice, for the members that code calls
// (void line(int x0, int y0, int x1, int y1)) and for their bodies (void
// drawLine(...), written in common/rasterizer2d.cpp, the exercise), and
// common/record/recording.cpp once, for the members, which name each
// call to the record as "line" and run its body. Each defines
// DOTLOOM_PRIMITIVE just before, and the list ends by undefining it, so
// there is no include guard.
//
// A new primitive is an entry here and its body in
// common/rasterizer2d.cpp. Its parameters are ints, at most six of them
// (WriteRecord::MAX_ARGS), and the arguments name them in the same order.
#ifndef DOTLOOM_PRIMITIVE
#error "define DOTLOOM_PRIMITIVE(name, body, parameters, arguments) first"
#endif

// From (x0, y0) to (x1, y1), in any direction: both end points are
// written, and exactly one pixel for each coordinate along the major axis
// (x when |x1 - x0| >= |y1 - y0|, else y), its other coordinate the
// integer nearest the ideal line there (either one on a tie).
DOTLOOM_PRIMITIVE(line, drawLine, (int x0, int y0, int x1, int y1),
                  (x0, y0, x1, y1))

// Every pixel with x between x0 and x1 and y between y0 and y1, both
// corners included, each written once.
DOTLOOM_PRIMITIVE(rectangle, drawRectangle, (int x0, int y0, int x1, int y1),
                  (x0, y0, x1, y1))

// In either winding, every pixel (x, y) whose point lies inside the
// triangle, exactly once, and of those on its boundary the ones on a top
// or left edge only (the top-left rule: a top edge is horizontal with the
// triangle below it, a left edge has the triangle on its right, a vertex
// counts when both of its edges do). A triangle of zero area writes
// nothing; two that share an edge write their union once.
DOTLOOM_PRIMITIVE(triangle, drawTriangle,
                  (int x0, int y0, int x1, int y1, int x2, int y2),
                  (x0, y0, x1, y1, x2, y2))

// All eight octants around (mx, my): the mirror images (+-x, +-y) and
// (+-y, +-x) of the points (x, y) for x = 0, 1, 2, ... while x <= y,
// where y is the integer nearest sqrt(r * r - x * x). r = 0 writes the
// centre alone.
DOTLOOM_PRIMITIVE(circle, drawCircle, (int mx, int my, int r), (mx, my, r))

#undef DOTLOOM_PRIMITIVE
