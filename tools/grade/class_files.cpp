#include "tools/grade/class_files.h"

#include <sstream>

#include "tools/check/text_escape.h"

namespace grade {

using check::csvField;
using check::htmlText;
using check::jsonString;

const char* statusText(Status status) {
  switch (status) {
    case Status::ok:
      return "ok";
    case Status::doesNotCompile:
      return "does not compile";
    case Status::buildTimedOut:
      return "build timed out";
    case Status::noSource:
      return "no rasterizer2d.cpp";
    case Status::notRegularFile:
      return "not a regular file";
    case Status::usesDefinitions:
      return "uses the checker's definitions";
    default:
      return "no result";
  }
}

std::string reportPage(const Grade& g) {
  return "students/" + g.student.folder +
         (g.reported ? "/report/index.html" : "/build.html");
}

std::string junitFile(const Grade& g) {
  return "students/" + g.student.folder + "/junit.xml";
}

std::string gradescopeFile(const Grade& g) {
  return "students/" + g.student.folder + "/results.json";
}

// For example 1/2, 0/2 and 1/1 add up to 2/5; a grade with no totals gives 0/0.
check::Totals overall(const Grade& g) {
  check::Totals all{"total", 0, 0};
  for (const check::Totals& t : g.totals) {
    all.passed += t.passed;
    all.total += t.total;
  }
  return all;
}

namespace {

// The exercises' names, in the table's order: the columns of every file.
std::vector<std::string> exerciseNames() {
  std::vector<std::string> names;
  for (const check::Shape shape : check::exercises())
    names.push_back(check::name(shape));
  return names;
}

// An exercise the grade has no totals for counts as 0/0, so a row keeps its full number of
// columns.
check::Totals totalOf(const Grade& g, const std::string& exercise) {
  for (const check::Totals& t : g.totals)
    if (t.exercise == exercise) return t;
  return {exercise, 0, 0};
}

std::string fraction(const check::Totals& t) {
  return std::to_string(t.passed) + "/" + std::to_string(t.total);
}

}  // namespace

std::string gradesCsv(const std::vector<Grade>& grades) {
  std::ostringstream csv;
  const std::vector<std::string> exercises = exerciseNames();
  csv << "student";
  for (const std::string& e : exercises) csv << "," << e;
  csv << ",total,status\n";
  for (const Grade& g : grades) {
    csv << csvField(g.student.name);
    for (const std::string& e : exercises)
      csv << "," << fraction(totalOf(g, e));
    csv << "," << fraction(overall(g)) << "," << statusText(g.status) << "\n";
  }
  return csv.str();
}

std::string gradesJson(const std::vector<Grade>& grades) {
  std::ostringstream json;
  json << "{\n  \"students\": [";
  for (std::size_t i = 0; i < grades.size(); ++i) {
    const Grade& g = grades[i];
    json << (i ? ",\n" : "\n")
         << "    {\"student\": " << jsonString(g.student.name)
         << ", \"status\": \"" << statusText(g.status)
         << "\", \"message\": " << jsonString(g.message)
         << ", \"isolation\": " << jsonString(g.isolation);
    for (const std::string& e : exerciseNames()) {
      const check::Totals t = totalOf(g, e);
      json << ", \"" << e << "\": {\"passed\": " << t.passed
           << ", \"total\": " << t.total << "}";
    }
    const check::Totals all = overall(g);
    const check::Points points = check::pointsOf(g.results);
    json << ", \"passed\": " << all.passed << ", \"total\": " << all.total
         << ", \"points\": " << points.earned
         << ", \"max_points\": " << points.most
         << ", \"report\": " << jsonString(reportPage(g))
         << ", \"junit\": " << jsonString(junitFile(g)) << ", \"cases\": [";
    for (std::size_t k = 0; k < g.results.size(); ++k) {
      const check::CaseResult& r = g.results[k];
      json << (k ? ",\n" : "\n") << "      {\"name\": " << jsonString(r.name)
           << ", \"exercise\": " << jsonString(r.exercise)
           << ", \"points\": " << r.earned() << ", \"max_points\": " << r.points
           << ", \"verdict\": \"" << (r.pass ? "pass" : "fail")
           << "\", \"message\": " << jsonString(r.message) << "}";
    }
    json << (g.results.empty() ? "]}" : "\n    ]}");
  }
  json << (grades.empty() ? "]\n}\n" : "\n  ]\n}\n");
  return json.str();
}

namespace {

const char* const STYLE =
    "body{font-family:sans-serif;margin:2em}"
    "table{border-collapse:collapse}"
    "th,td{border:1px solid #bbb;padding:4px 10px;text-align:right}"
    "th:first-child,td:first-child,.status,.isolation,.junit{text-align:left}"
    "tr.ok td.status{color:#1a7f37} tr.bad td.status{color:#c0261e}"
    "pre{background:#f4f4f4;padding:8px;overflow-x:auto}";

// Leaves body open: the caller adds the content and the closing tags.
std::string pageStart(const std::string& title) {
  return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" +
         htmlText(title) + "</title><style>" + STYLE +
         "</style></head><body>\n<h1>" + htmlText(title) + "</h1>\n";
}

}  // namespace

std::string classPage(const std::vector<Grade>& grades) {
  std::ostringstream page;
  page << pageStart("dotloom-grade: " + std::to_string(grades.size()) +
                    " submissions")
       << "<table>\n<tr><th>student</th>";
  const std::vector<std::string> exercises = exerciseNames();
  for (const std::string& e : exercises) page << "<th>" << e << "</th>";
  page << "<th>total</th><th>points</th><th class=\"status\">status</th>"
          "<th class=\"isolation\">isolation</th>"
          "<th class=\"junit\">JUnit</th></tr>\n";
  for (const Grade& g : grades) {
    page << "<tr class=\"" << (g.status == Status::ok ? "ok" : "bad")
         << "\"><td><a href=\"" << htmlText(reportPage(g)) << "\">"
         << htmlText(g.student.name) << "</a></td>";
    for (const std::string& e : exercises)
      page << "<td>" << fraction(totalOf(g, e)) << "</td>";
    const check::Points points = check::pointsOf(g.results);
    page << "<td><b>" << fraction(overall(g)) << "</b></td><td>"
         << points.earned << "/" << points.most << "</td><td class=\"status\">"
         << statusText(g.status);
    if (!g.message.empty()) page << ": " << htmlText(g.message);
    page << "</td><td class=\"isolation\">" << htmlText(g.isolation)
         << "</td><td class=\"junit\"><a href=\"" << htmlText(junitFile(g))
         << "\">junit.xml</a></td></tr>\n";
  }
  page << "</table>\n<p>Each student's name opens the checker's pictures of "
          "the cases it failed, or the compiler's output. Also: <a "
          "href=\"grades.csv\">grades.csv</a>, <a "
          "href=\"grades.json\">grades.json</a>.</p>\n</body></html>\n";
  return page.str();
}

std::string buildPage(const Grade& g) {
  std::ostringstream page;
  page << pageStart(g.student.name + ": " + statusText(g.status)) << "<p><b>"
       << htmlText(g.message) << "</b></p>\n";
  if (!g.buildLog.empty())
    page << "<pre>" << htmlText(g.buildLog) << "</pre>\n";
  // The page lies at students/FOLDER/build.html, so the class page is two levels up.
  page << "<p><a href=\"../../index.html\">the class</a></p>\n</body></html>\n";
  return page.str();
}

std::string studentGradescope(const Grade& g) {
  std::ostringstream json;
  const check::Totals all = overall(g);
  check::writeGradescope(
      json, g.results,
      std::string(statusText(g.status)) + ": " +
          (g.message.empty() ? std::to_string(all.passed) + " of " +
                                   std::to_string(all.total) + " cases passed"
                             : g.message));
  return json.str();
}

std::string studentJunit(const Grade& g) {
  std::ostringstream xml;
  check::writeJunit(xml, g.results, g.student.name);
  return xml.str();
}

}  // namespace grade
