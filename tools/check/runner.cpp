#include "tools/check/runner.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <sstream>

#include "tools/check/sanitizer_report.h"

namespace check {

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

}  // namespace

std::string encodeCase(const Case& c) {
  std::ostringstream out;
  out << int(c.shape) << '\n';
  for (const Call& call : c.calls) {
    out << int(call.shape) << ' ' << call.args.size();
    for (const int a : call.args) out << ' ' << a;
    out << '\n';
  }
  return out.str();
}

Case decodeCase(const std::string& input) {
  std::istringstream in(input);
  int shape = 0;
  in >> shape;
  Case c{"", Shape(shape), {}};
  std::size_t count = 0;
  while (in >> shape >> count) {
    Call call{Shape(shape), std::vector<int>(count)};
    for (int& a : call.args) in >> a;
    c.calls.push_back(std::move(call));
  }
  return c;
}

namespace {

int drawInChild(const Draw& draw, const std::string& input,
                platform::ChildOutput& out) {
  try {
    const Case c = decodeCase(input);
    std::string failure;
    const Counts counts = drawCounted(c, draw, failure);
    const std::string drawing = encodeDrawing(counts, failure);
    return out.write(drawing.data(), drawing.size()) ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s%s\n", THREW_TAG, e.what());
  } catch (...) {
    std::fprintf(stderr, "%sa non-standard exception\n", THREW_TAG);
  }
  return THREW;
}

// The line of `text` from `tag` on, or "" when it has none.
std::string lineFrom(const std::string& text, const std::string& tag) {
  const std::size_t start = text.find(tag);
  if (start == std::string::npos) return "";
  const std::size_t end = text.find('\n', start);
  return text.substr(start, end == std::string::npos ? end : end - start);
}

}  // namespace

Summary judgeDrawing(const Case& c, const platform::ChildResult& child) {
  using End = platform::ChildResult::End;
  const std::string& messages = child.errors;
  std::string failure;
  switch (child.end) {
    case End::NotStarted:
      failure = "unable to start: " + child.why;
      break;
    case End::TimedOut:
      failure = "timed out";
      break;
    case End::OutOfMemory:
      failure = "out of memory";
      break;
    case End::Crashed: {
      const std::string check = lineFrom(messages, "check failed: ");
      failure = !check.empty() ? check : "crashed: " + child.why;
      break;
    }
    case End::Exited:
      if (child.status == THREW && !lineFrom(messages, THREW_TAG).empty())
        failure = "threw " +
                  lineFrom(messages, THREW_TAG).substr(std::strlen(THREW_TAG));
      else if (child.status != 0)
        failure = "exited with status " + std::to_string(child.status);
      break;
  }
  // Under a sanitizer, what it found says more than how the child ended.
  const std::string report = sanitizerReport(messages);
  if (!report.empty()) failure = report;
  if (!failure.empty()) return unjudged(c, failure);
  Counts counts(0, 0);
  if (!decodeDrawing(child.output, c, counts, failure))
    return unjudged(c, "returned no drawing of the case");
  if (!failure.empty()) return unjudged(c, failure);
  return summarize(c, judge(c, counts));
}

std::string outputOf(const std::string& printed, const std::string& errors) {
  std::string output;
  for (const std::string* part : {&printed, &errors}) {
    output += part->substr(0, MAX_OUTPUT);
    if (part->size() > MAX_OUTPUT)
      output +=
          "\n[cut here, at " + std::to_string(MAX_OUTPUT >> 10) + " KiB]\n";
  }
  return output;
}

std::string caseOutput(const platform::ChildResult& child) {
  std::string errors = child.errors;
  for (const char* tag : {"check failed: ", THREW_TAG}) {
    const std::size_t at = errors.find(tag);
    if (at == std::string::npos) continue;
    const std::size_t start = errors.rfind('\n', at);
    const std::size_t from = start == std::string::npos ? 0 : start + 1;
    const std::size_t end = errors.find('\n', at);
    errors.erase(from, end == std::string::npos ? end : end + 1 - from);
    break;
  }
  return outputOf(child.printed, errors);
}

void CaseOutputs::add(const std::string& label, const std::string& output) {
  if (output.empty() || m_text.size() > MAX_OUTPUT) return;
  m_text += label + ":\n" + output.substr(0, MAX_OUTPUT) +
            (output.back() == '\n' ? "" : "\n");
}

std::string CaseOutputs::text() const {
  return m_text.size() > MAX_OUTPUT ? outputOf(m_text, "") : m_text;
}

platform::ChildWork caseWork(const Draw& draw) {
  return {"dotloom-check case",
          [draw](const std::string& input, platform::ChildOutput& out) {
            return drawInChild(draw, input, out);
          }};
}

Summary runCase(const Case& c, const Draw& draw,
                std::chrono::milliseconds limit) {
  return judgeDrawing(c, drawCase(c, draw, limit));
}

platform::ChildResult drawCase(const Case& c, const Draw& draw,
                               std::chrono::milliseconds limit) {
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
  // Only a drawing's bytes are kept, and one more to tell a longer one.
  limits.outputLimit = maxDrawing(c) + 1;
  limits.printedLimit = MAX_OUTPUT + 1;
  limits.errorLimit = MAX_OUTPUT + 1;
  return platform::runChild(caseWork(draw), encodeCase(c), limits);
}

}  // namespace check
