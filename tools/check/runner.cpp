#include "tools/check/runner.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <sstream>

#include "common/rasterizer2d.h"

namespace check {

void drawWithRasterizer(Image& image, const Call& call) {
  Rasterizer2D rast(image);
  rast.color(0, 0, 0);
  const std::vector<int>& a = call.args;
  switch (call.shape) {
    case Shape::line:
      return rast.line(a[0], a[1], a[2], a[3]);
    case Shape::triangle:
      return rast.triangle(a[0], a[1], a[2], a[3], a[4], a[5]);
    case Shape::circle:
      return rast.circle(a[0], a[1], a[2]);
  }
}

Size imageFor(const Case& c) {
  int x = 0, y = 0;
  for (const Call& call : c.calls) {
    const std::vector<int>& a = call.args;
    if (call.shape == Shape::circle) {
      x = std::max(x, a[0] + a[2]);
      y = std::max(y, a[1] + a[2]);
    } else {
      for (std::size_t i = 0; i + 1 < a.size(); i += 2) {
        x = std::max(x, a[i]);
        y = std::max(y, a[i + 1]);
      }
    }
  }
  return {x + 1 + MARGIN, y + 1 + MARGIN};
}

namespace {

#if defined(__has_feature)
#define DOTLOOM_HAS_ADDRESS_SANITIZER __has_feature(address_sanitizer)
#else
#define DOTLOOM_HAS_ADDRESS_SANITIZER 0
#endif

// The largest file a case may write, by accident or otherwise.
constexpr std::uint64_t CASE_FILE_SIZE_LIMIT = std::uint64_t(16) << 20;

// The child's exit status after a C++ exception, whose text it writes to
// stderr after this tag.
constexpr int THREW = 3;
const char* const THREW_TAG = "dotloom-check threw: ";

// The calls of a case as the child's input: for each its shape and
// arguments, as numbers.
std::string encodeCalls(const std::vector<Call>& calls) {
  std::ostringstream out;
  for (const Call& call : calls) {
    out << int(call.shape) << ' ' << call.args.size();
    for (const int a : call.args) out << ' ' << a;
    out << '\n';
  }
  return out.str();
}

std::vector<Call> decodeCalls(const std::string& input) {
  std::istringstream in(input);
  std::vector<Call> calls;
  int shape = 0;
  std::size_t count = 0;
  while (in >> shape >> count) {
    Call call{Shape(shape), std::vector<int>(count)};
    for (int& a : call.args) in >> a;
    calls.push_back(std::move(call));
  }
  return calls;
}

int drawCalls(const Draw& draw, const std::string& input,
              platform::ChildOutput& out) {
  const Case c{"", Shape::line, decodeCalls(input)};
  const Size size = imageFor(c);
  int status = 0;
  try {
    for (const Call& call : c.calls) {
      Image image(unsigned(size.width), unsigned(size.height));
      draw(image, call);
      std::vector<char> mask(std::size_t(image.width()) * image.height());
      const rgba8* pixels = image.data();
      for (std::size_t i = 0; i < mask.size(); ++i)
        mask[i] = pixels[i].r != 255 || pixels[i].g != 255 ||
                  pixels[i].b != 255 || pixels[i].a != 255;
      if (!out.write(mask.data(), mask.size())) status = 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s%s\n", THREW_TAG, e.what());
    status = THREW;
  } catch (...) {
    std::fprintf(stderr, "%sa non-standard exception\n", THREW_TAG);
    status = THREW;
  }
  return status;
}

// The line of `text` from `tag` on, or "" when it has none.
std::string lineFrom(const std::string& text, const std::string& tag) {
  const std::size_t start = text.find(tag);
  if (start == std::string::npos) return "";
  const std::size_t end = text.find('\n', start);
  return text.substr(start, end == std::string::npos ? end : end - start);
}

}  // namespace

platform::ChildWork caseWork(const Draw& draw) {
  return {"dotloom-check case",
          [draw](const std::string& input, platform::ChildOutput& out) {
            return drawCalls(draw, input, out);
          }};
}

Outcome runCase(const Case& c, const Draw& draw,
                std::chrono::milliseconds limit) {
  const Size size = imageFor(c);
  const std::size_t pixels = std::size_t(size.width) * size.height;
  const std::size_t expectedBytes = pixels * c.calls.size();

  platform::ChildLimits limits;
  limits.time = limit;
#if !defined(__SANITIZE_ADDRESS__) && !DOTLOOM_HAS_ADDRESS_SANITIZER
  // A primitive that allocates without end fails its case instead of
  // taking the machine's memory; the sanitizer's shadow memory needs more.
  // Address space: many times the largest image (2005 x 2005).
  limits.memory = std::uint64_t(2) << 30;
#endif
  limits.cpuTime = std::chrono::duration_cast<std::chrono::seconds>(limit) +
                   std::chrono::seconds(1);
  limits.processes = 0;
  limits.fileSize = CASE_FILE_SIZE_LIMIT;
  // Only the expected pixels are kept.
  limits.outputLimit = expectedBytes;
  const platform::ChildResult child =
      platform::runChild(caseWork(draw), encodeCalls(c.calls), limits);
  const std::string& messages = child.errors;
  const std::string& bytes = child.output;

  Outcome outcome;
  switch (child.end) {
    case platform::ChildResult::End::NotStarted:
      outcome.failure = "unable to start: " + child.why;
      break;
    case platform::ChildResult::End::TimedOut:
      return {"timed out", {}};
    case platform::ChildResult::End::Crashed: {
      const std::string check = lineFrom(messages, "check failed: ");
      outcome.failure = !check.empty() ? check : "crashed: " + child.why;
      break;
    }
    case platform::ChildResult::End::Exited:
      if (child.status == THREW && !lineFrom(messages, THREW_TAG).empty())
        outcome.failure =
            "threw " +
            lineFrom(messages, THREW_TAG).substr(std::strlen(THREW_TAG));
      else if (child.status != 0)
        outcome.failure = "exited with status " + std::to_string(child.status);
      else if (bytes.size() != expectedBytes)
        outcome.failure = "returned no picture";
      break;
  }
  if (!outcome.failure.empty()) return outcome;

  for (std::size_t call = 0; call < c.calls.size(); ++call) {
    std::vector<Point> written;
    for (std::size_t i = 0; i < pixels; ++i)
      if (bytes[call * pixels + i])
        written.push_back({int(i % std::size_t(size.width)),
                           int(i / std::size_t(size.width))});
    outcome.written.push_back(std::move(written));
  }
  return outcome;
}

}  // namespace check
