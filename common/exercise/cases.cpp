#include "common/exercise/cases.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <sstream>

#include "common/exercise/plain_text.h"

namespace check {

std::string describe(const Call& call) {
  std::string text = std::string(name(call.shape)) + "(";
  for (std::size_t i = 0; i < call.args.size(); ++i)
    text += (i ? ", " : "") + std::to_string(call.args[i]);
  return text + ")";
}

std::string describe(const Case& c) {
  std::string text;
  for (const Call& call : c.calls)
    text += (text.empty() ? "" : " + ") + describe(call);
  return text;
}

Expectation expectationOf(const Call& call) {
  return primitive(call.shape).expect(call.args.data());
}

namespace {

// "line octant 2": the case's calls, labelled by their primitive.
Case calls(Shape shape, const std::string& name,
           std::vector<std::vector<int>> calls) {
  Case c{std::string(check::name(shape)) + " " + name, shape, {}};
  for (auto& args : calls) c.calls.push_back({shape, std::move(args)});
  return c;
}
Case lines(const std::string& name, std::vector<std::vector<int>> args) {
  return calls(Shape::line, name, std::move(args));
}
Case triangles(const std::string& name, std::vector<std::vector<int>> args) {
  return calls(Shape::triangle, name, std::move(args));
}
Case circle(int mx, int my, int r) {
  return calls(Shape::circle, "r = " + std::to_string(r), {{mx, my, r}});
}

// The triangles (centre, p[i], p[i + 1]) around a closed ring of points.
std::vector<std::vector<int>> fan(int cx, int cy,
                                  const std::vector<std::vector<int>>& ring) {
  std::vector<std::vector<int>> calls;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const auto& p = ring[i];
    const auto& q = ring[(i + 1) % ring.size()];
    calls.push_back({cx, cy, p[0], p[1], q[0], q[1]});
  }
  return calls;
}

}  // namespace

std::vector<Case> builtInCases() {
  return {
      // The octants, counter-clockwise from the positive x axis.
      lines("octant 1", {{10, 10, 19, 13}}),
      lines("octant 2", {{10, 10, 13, 19}}),
      lines("octant 3", {{13, 10, 10, 19}}),
      lines("octant 4", {{19, 10, 10, 13}}),
      lines("octant 5", {{19, 13, 10, 10}}),
      lines("octant 6", {{13, 19, 10, 10}}),
      lines("octant 7", {{10, 19, 13, 10}}),
      lines("octant 8", {{10, 13, 19, 10}}),
      lines("axis right", {{10, 10, 20, 10}}),
      lines("axis up", {{10, 10, 10, 20}}),
      lines("axis left", {{20, 10, 10, 10}}),
      lines("axis down", {{10, 20, 10, 10}}),
      lines("diagonal up right", {{10, 10, 18, 18}}),
      lines("diagonal up left", {{18, 10, 10, 18}}),
      lines("diagonal down left", {{18, 18, 10, 10}}),
      lines("diagonal down right", {{10, 18, 18, 10}}),
      // Half-way points, where either pixel is right.
      lines("ties, shallow", {{10, 10, 16, 13}}),
      lines("ties, steep", {{10, 10, 13, 16}}),
      lines("ties, reversed", {{16, 13, 10, 10}}),
      lines("reversed end points", {{30, 17, 10, 10}}),
      lines("reversed steep", {{17, 30, 10, 10}}),
      lines("zero length", {{10, 10, 10, 10}}),
      lines("long shallow", {{10, 10, 70, 17}}),
      lines("long shallow falling", {{10, 17, 70, 10}}),
      lines("long steep", {{10, 10, 16, 60}}),
      // About 2000 pixels in every octant: a line that adds up a float
      // slope step by step drifts from the ideal line by then.
      lines("2000 pixels, octant 1", {{5, 5, 1995, 1234}}),
      lines("2000 pixels, octant 2", {{5, 5, 1234, 1995}}),
      lines("2000 pixels, octant 3", {{1234, 5, 5, 1995}}),
      lines("2000 pixels, octant 4", {{1995, 5, 5, 1234}}),
      lines("2000 pixels, octant 5", {{1995, 1234, 5, 5}}),
      lines("2000 pixels, octant 6", {{1234, 1995, 5, 5}}),
      lines("2000 pixels, octant 7", {{5, 1995, 1234, 5}}),
      lines("2000 pixels, octant 8", {{5, 1234, 1995, 5}}),

      triangles("counter-clockwise", {{10, 10, 30, 14, 16, 28}}),
      triangles("clockwise", {{10, 10, 16, 28, 30, 14}}),
      triangles("thin sliver", {{10, 10, 40, 16, 41, 17}}),
      triangles("thin steep sliver", {{10, 10, 13, 40, 12, 40}}),
      triangles("collinear", {{10, 10, 20, 15, 30, 20}}),
      triangles("two coincident vertices", {{10, 10, 25, 20, 10, 10}}),
      triangles("one point", {{15, 15, 15, 15, 15, 15}}),
      triangles("flat top", {{10, 20, 30, 20, 18, 10}}),
      triangles("flat bottom", {{10, 10, 30, 10, 22, 20}}),
      triangles("vertical left edge", {{10, 10, 25, 16, 10, 24}}),
      triangles("vertical right edge", {{25, 10, 25, 24, 10, 18}}),
      triangles("every edge sloped", {{10, 13, 28, 10, 20, 25}}),
      triangles("pair, shared diagonal",
                {{10, 10, 24, 10, 24, 24}, {10, 10, 24, 24, 10, 24}}),
      triangles("pair, shared horizontal edge",
                {{10, 18, 26, 18, 17, 10}, {10, 18, 26, 18, 20, 27}}),
      triangles("pair, shared vertical edge",
                {{18, 10, 18, 26, 10, 15}, {18, 10, 18, 26, 27, 20}}),
      triangles(
          "fan around a point",
          fan(20, 20,
              {{31, 20}, {27, 29}, {16, 31}, {9, 22}, {12, 11}, {24, 9}})),
      triangles("fan from a corner", {{10, 10, 30, 11, 29, 20},
                                      {10, 10, 29, 20, 21, 28},
                                      {10, 10, 21, 28, 11, 29}}),

      circle(10, 10, 0),
      circle(10, 10, 1),
      circle(10, 10, 2),
      circle(12, 12, 5),
      circle(24, 24, 17),
      circle(47, 47, 40),
  };
}

namespace {

std::size_t arity(Shape shape) { return primitive(shape).argCount; }

std::string trim(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// One call, "triangle 0 0 30 0 0 20"; "" when it is good, else what is
// wrong with it.
std::string parseWords(const std::string& text, Call& call) {
  std::istringstream words(text);
  std::string word;
  if (!(words >> word)) return "an empty call (one \";\" too many?)";
  if (!shapeNamed(word, call.shape))
    return primitiveNamed(word) ? word + " is not one of the exercises"
                                : "unknown primitive \"" + word + "\"";

  call.args.clear();
  while (words >> word) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(word.c_str(), &end, 10);
    if (end != word.c_str() + word.size() || end == word.c_str() ||
        errno == ERANGE)
      return "\"" + word + "\" is not a whole number";
    if (value < 0 || value > MAX_COORDINATE)
      return word + " is out of range (0 to " + std::to_string(MAX_COORDINATE) +
             ")";
    call.args.push_back(int(value));
  }
  if (call.args.size() != arity(call.shape))
    return std::string(name(call.shape)) + " takes " +
           std::to_string(arity(call.shape)) + " numbers, not " +
           std::to_string(call.args.size());
  const std::vector<int>& a = call.args;
  if (call.shape == Shape::circle && (a[2] > a[0] || a[2] > a[1]))
    return describe(call) + " reaches below 0 (the image starts at 0)";
  return "";
}

// "3 points," at the start of `line`, taken off it: "" when it has none
// or good ones, else the problem. A line may still start with a name
// such as "3 points: ...", which has no comma.
std::string takePoints(std::string& line, unsigned& points) {
  const std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos) return "";
  std::size_t digits = start;
  while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9')
    ++digits;
  const std::size_t word = line.find_first_not_of(" \t", digits);
  if (digits == start || word == std::string::npos || word == digits) return "";
  for (const std::string unit : {"points", "point"}) {
    if (line.compare(word, unit.size(), unit) != 0) continue;
    const std::size_t comma = line.find_first_not_of(" \t", word + unit.size());
    if (comma == std::string::npos || line[comma] != ',') return "";
    const std::string number = line.substr(start, digits - start);
    if (number.size() > 4 || std::stoul(number) > MAX_POINTS)
      return "a case is worth 0 to " + std::to_string(MAX_POINTS) + " points";
    points = unsigned(std::stoul(number));
    line.erase(0, comma + 1);
    return "";
  }
  return "";
}

// One line without its comment: "[NAME:] CALL [; CALL]...". "" when it
// is good, else what is wrong with it.
std::string parseCase(std::string line, Case& c) {
  const std::string points = takePoints(line, c.points);
  if (!points.empty()) return points;
  std::string calls = line;
  const std::size_t colon = line.find(':');
  if (colon != std::string::npos) {
    c.label = trim(line.substr(0, colon));
    if (c.label.empty()) return "the name before \":\" is empty";
    calls = line.substr(colon + 1);
  }
  std::istringstream parts(calls + ";");
  std::string part;
  while (std::getline(parts, part, ';')) {
    if (c.calls.size() == MAX_CALLS)
      return "more than " + std::to_string(MAX_CALLS) + " calls in one case";
    Call call;
    const std::string error = parseWords(part, call);
    if (!error.empty()) return error;
    if (!c.calls.empty() && call.shape != c.shape)
      return std::string("a case draws one primitive, not ") + name(c.shape) +
             " and " + name(call.shape);
    c.shape = call.shape;
    c.calls.push_back(call);
  }
  return "";
}

}  // namespace

CaseFile parseCases(const std::string& text, const std::string& given) {
  const std::string fileName = printable(given);
  CaseFile file;
  // Where each name was first used, so that no two cases of a file share
  // one.
  std::map<std::string, int> named;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    const std::string where = fileName + ":" + std::to_string(number);
    const std::string control = controlCharacterIn(line);
    if (!control.empty()) {
      file.errors.push_back(where + ": " + control);
      continue;
    }
    line = line.substr(0, line.find('#'));
    if (trim(line).empty()) continue;
    Case c{"", Shape::line, {}, where};
    std::string error = parseCase(line, c);
    if (!c.label.empty()) {
      const auto [first, fresh] = named.emplace(c.label, number);
      if (!fresh && error.empty())
        error = "the name \"" + c.label + "\" is also on line " +
                std::to_string(first->second);
    }
    if (!error.empty()) {
      file.errors.push_back(where + ": " + error);
      continue;
    }
    if (c.label.empty()) c.label = where;
    file.cases.push_back(std::move(c));
  }
  if (!file.errors.empty())
    file.cases.clear();
  else if (file.cases.empty())
    file.errors.push_back(fileName + ": no cases");
  return file;
}

std::string parseCall(const std::string& text, Call& call) {
  std::string words = trim(text);
  const std::size_t open = words.find('(');
  if (open != std::string::npos) {
    if (words.back() != ')') return "\"" + text + "\" does not end in \")\"";
    for (std::size_t i = open; i < words.size(); ++i)
      if (words[i] == '(' || words[i] == ',' || words[i] == ')') words[i] = ' ';
  }
  return parseWords(words, call);
}

}  // namespace check
