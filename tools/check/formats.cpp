#include "tools/check/formats.h"

#include <algorithm>

#include "common/exercise/plain_text.h"
#include "tools/check/text_escape.h"

namespace check {

bool parseFormat(const std::string& name, Format& format) {
  const std::pair<const char*, Format> formats[] = {
      {"text", Format::text},
      {"json", Format::json},
      {"junit", Format::junit},
      {"tap", Format::tap},
      {"gradescope", Format::gradescope}};
  for (const auto& [text, value] : formats)
    if (name == text) {
      format = value;
      return true;
    }
  return false;
}

CaseResult resultOf(const Verdict& v) {
  CaseResult r;
  r.exercise = name(v.c.shape);
  r.name = v.c.label;
  for (const Call& call : v.c.calls) r.calls.push_back(describe(call));
  r.pass = v.pass();
  r.points = v.c.points;
  const Summary& s = v.summary;
  r.missing = s.missing;
  r.extra = s.extra;
  r.twice = s.twice;
  const auto first = [](const std::vector<Point>& points) {
    return points.empty() ? std::nullopt : std::optional<Point>(points[0]);
  };
  r.firstMissing = first(s.firstMissing);
  r.firstExtra = first(s.firstExtra);
  r.firstTwice = first(s.firstTwice);
  if (!s.failure.empty())
    r.message = s.failure;
  else if (!r.pass)
    r.message = s.message;
  return r;
}

Points pointsOf(const std::vector<CaseResult>& results) {
  Points p;
  for (const CaseResult& r : results) {
    p.most += r.points;
    p.earned += r.earned();
  }
  return p;
}

std::vector<Totals> totalsByExercise(const std::vector<CaseResult>& results) {
  std::vector<Totals> totals;
  for (const Shape shape : exercises()) {
    Totals t{name(shape), 0, 0};
    for (const CaseResult& r : results)
      if (r.exercise == t.exercise) {
        ++t.total;
        t.passed += r.pass;
      }
    if (t.total > 0) totals.push_back(t);
  }
  return totals;
}

namespace {

std::string jsonPoint(const std::optional<Point>& p) {
  if (!p) return "null";
  return "{\"x\": " + std::to_string(p->x) +
         ", \"y\": " + std::to_string(p->y) + "}";
}

// "line(...) + line(...)", as describe() writes a case's calls.
std::string callsOf(const CaseResult& r) {
  std::string calls;
  for (const std::string& call : r.calls)
    calls += (calls.empty() ? "" : " + ") + call;
  return calls;
}

// The writers subtract this from the number of results to get the failures; it cannot exceed that
// number, so the unsigned difference does not wrap.
std::size_t passedOf(const std::vector<CaseResult>& results) {
  return std::size_t(std::count_if(results.begin(), results.end(),
                                   [](const CaseResult& r) { return r.pass; }));
}

}  // namespace

void writeJson(std::ostream& out, const std::vector<CaseResult>& results) {
  out << "{\n  \"cases\": [";
  for (std::size_t i = 0; i < results.size(); ++i) {
    const CaseResult& r = results[i];
    out << (i ? ",\n" : "\n") << "    {\"exercise\": " << jsonString(r.exercise)
        << ", \"name\": " << jsonString(r.name) << ", \"calls\": [";
    for (std::size_t k = 0; k < r.calls.size(); ++k)
      out << (k ? ", " : "") << jsonString(r.calls[k]);
    out << "], \"verdict\": \"" << (r.pass ? "pass" : "fail")
        << "\", \"points\": " << r.earned() << ", \"max_points\": " << r.points
        << ", \"missing\": " << r.missing << ", \"extra\": " << r.extra
        << ", \"written_twice\": " << r.twice
        << ", \"first_missing\": " << jsonPoint(r.firstMissing)
        << ", \"first_extra\": " << jsonPoint(r.firstExtra)
        << ", \"first_written_twice\": " << jsonPoint(r.firstTwice)
        << ", \"message\": " << jsonString(r.message) << "}";
  }
  out << (results.empty() ? "],\n" : "\n  ],\n") << "  \"exercises\": [";
  const std::vector<Totals> totals = totalsByExercise(results);
  for (std::size_t i = 0; i < totals.size(); ++i)
    out << (i ? ",\n" : "\n") << "    {\"exercise\": \"" << totals[i].exercise
        << "\", \"passed\": " << totals[i].passed
        << ", \"failed\": " << totals[i].total - totals[i].passed
        << ", \"total\": " << totals[i].total << "}";
  const std::size_t passed = passedOf(results);
  out << (totals.empty() ? "],\n" : "\n  ],\n") << "  \"passed\": " << passed
      << ",\n  \"failed\": " << results.size() - passed
      << ",\n  \"total\": " << results.size() << "\n}\n";
}

void writeJunit(std::ostream& out, const std::vector<CaseResult>& results,
                const std::string& name) {
  const std::size_t passed = passedOf(results);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<testsuites name=\"" << xmlText(name) << "\" tests=\""
      << results.size() << "\" failures=\"" << results.size() - passed
      << "\">\n";
  // Cases are grouped by exercise here, so with mixed input their order differs from the JSON and
  // TAP reports, which keep the order of the run. Exercises without cases get no suite.
  for (const Totals& t : totalsByExercise(results)) {
    out << "  <testsuite name=\"" << xmlText(t.exercise) << "\" tests=\""
        << t.total << "\" failures=\"" << t.total - t.passed
        << "\" errors=\"0\" skipped=\"0\">\n";
    for (const CaseResult& r : results) {
      if (r.exercise != t.exercise) continue;
      // A line case of the checker gets the class "dotloom-check.line".
      out << "    <testcase name=\"" << xmlText(r.name) << "\" classname=\""
          << xmlText(name + "." + r.exercise) << "\"";
      if (r.pass) {
        out << "/>\n";
        continue;
      }
      // The attribute holds the message alone, while the element's text puts the calls before it,
      // as in "line(10, 10, 13, 19): end point (13, 19) not written".
      out << ">\n      <failure message=\"" << xmlText(r.message) << "\">"
          << xmlText(callsOf(r) + ": " + r.message) << "</failure>\n"
          << "    </testcase>\n";
    }
    out << "  </testsuite>\n";
  }
  out << "</testsuites>\n";
}

namespace {

std::string yamlPoint(const std::optional<Point>& p) {
  if (!p) return "null";
  return "[" + std::to_string(p->x) + ", " + std::to_string(p->y) + "]";
}

}  // namespace

void writeTap(std::ostream& out, const std::vector<CaseResult>& results) {
  // The plan line: 5 results give "1..5", and none give "1..0".
  out << "TAP version 13\n1.." << results.size() << "\n";
  for (std::size_t i = 0; i < results.size(); ++i) {
    const CaseResult& r = results[i];
    // Test numbers start at 1 to agree with the plan, hence i + 1.
    out << (r.pass ? "ok " : "not ok ") << i + 1 << " - "
        << tapDescription(r.name + ": " + callsOf(r)) << "\n";
    if (r.pass) continue;
    // JSON strings are YAML double-quoted scalars.
    out << "  ---\n  exercise: " << jsonString(r.exercise)
        << "\n  message: " << jsonString(r.message)
        << "\n  missing: " << r.missing << "\n  extra: " << r.extra
        << "\n  written_twice: " << r.twice
        << "\n  first_missing: " << yamlPoint(r.firstMissing)
        << "\n  first_extra: " << yamlPoint(r.firstExtra)
        << "\n  first_written_twice: " << yamlPoint(r.firstTwice)
        << "\n  ...\n";
  }
  const std::size_t passed = passedOf(results);
  // A line starting with "#" is a comment in TAP, so the totals do not count as a test.
  out << "# " << passed << " passed, " << results.size() - passed
      << " failed\n";
}

void writeTextTotals(std::ostream& out,
                     const std::vector<CaseResult>& results) {
  // Padded to the longest name, so that the verdicts line up.
  std::size_t width = 0;
  for (const Shape shape : exercises())
    width = std::max(width, std::string(name(shape)).size());
  for (const Totals& t : totalsByExercise(results)) {
    out << t.exercise << std::string(width + 2 - t.exercise.size(), ' ')
        << (t.passed == t.total ? "PASS  " : "FAIL  ") << t.passed << " of "
        << t.total << " cases passed";
    const auto failed =
        std::find_if(results.begin(), results.end(), [&](const CaseResult& r) {
          return r.exercise == t.exercise && !r.pass;
        });
    if (failed != results.end())
      out << "; first failed: " << printable(failed->name) << ": "
          << (failed->message.empty()
                  ? std::to_string(failed->missing) + " missing, " +
                        std::to_string(failed->extra) + " extra"
                  : printable(failed->message));
    out << "\n";
  }
  const std::size_t passed = passedOf(results);
  out << passed << " passed, " << results.size() - passed << " failed\n";
}

void writeGradescope(std::ostream& out, const std::vector<CaseResult>& results,
                     const std::string& output) {
  out << "{\n  \"score\": " << pointsOf(results).earned;
  if (!output.empty()) out << ",\n  \"output\": " << jsonString(output);
  out << ",\n  \"tests\": [";
  for (std::size_t i = 0; i < results.size(); ++i) {
    const CaseResult& r = results[i];
    out << (i ? ",\n" : "\n")
        << "    {\"name\": " << jsonString(r.exercise + ": " + r.name)
        << ", \"score\": " << r.earned() << ", \"max_score\": " << r.points
        << ", \"status\": \"" << (r.pass ? "passed" : "failed")
        << "\", \"output\": "
        << jsonString(r.pass ? callsOf(r) : callsOf(r) + ": " + r.message)
        << "}";
  }
  out << (results.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

}  // namespace check
