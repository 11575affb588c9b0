#include "tools/check/checker.h"

#include <cstdint>
#include <iterator>
#include <set>

#include "platform/file_read.h"
#include "platform/signals.h"
#include "tools/check/plain_text.h"
#include "tools/check/report.h"

namespace check {

namespace {

const char* const USAGE =
    "usage: dotloom-check [line|triangle|circle]... [--cases FILE] [--out "
    "DIR]\n"
    "Runs the project's Rasterizer2D over a table of cases and judges each\n"
    "result against the definition of a correct line, triangle or circle.\n"
    "  line|triangle|circle  the exercises to check (default: all three)\n"
    "  --cases FILE          your own cases instead of the built-in ones,\n"
    "                        one per line: \"line 2 3 40 17\",\n"
    "                        \"triangle 0 0 30 0 0 20\", \"circle 20 20 9\"\n"
    "  --out DIR             also write the pictures of every failed case\n"
    "                        as PNG files and DIR/index.html\n"
    "Exit status: 0 all passed, 1 some failed, 2 usage or file error.\n";

// Case files are small text; a larger one is a mistake.
constexpr std::uint64_t MAX_CASE_FILE = 1 << 20;

bool readCaseFile(const std::string& name, std::string& text,
                  std::string& error) {
  const platform::ReadOnlyFile file(name);
  if (file.ok() && file.size() > MAX_CASE_FILE) {
    error = name + ": larger than 1 MiB";
    return false;
  }
  text.resize(file.size());
  if (!file.ok() ||
      !file.read(0, reinterpret_cast<unsigned char*>(&text[0]), text.size())) {
    error = "unable to read " + name;
    return false;
  }
  return true;
}

// A report that did not reach its reader (a full disk) is no result.
int reported(std::ostream& out, std::ostream& err, int status) {
  if (out.flush()) return status;
  err << "dotloom-check: unable to write the report\n";
  return 2;
}

}  // namespace

int runChecker(const std::vector<std::string>& args, const Draw& draw,
               std::ostream& out, std::ostream& err,
               std::chrono::milliseconds limit) {
  std::set<Shape> wanted;
  std::string caseFile, folder;
  bool fromFile = false, toFolder = false;
  const auto usage = [&](const std::string& problem) {
    err << "dotloom-check: " << printable(problem) << "\n" << USAGE;
    return 2;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-h" || a == "--help") {
      out << USAGE;
      return reported(out, err, 0);
    } else if (a == "--cases" || a == "--out") {
      if (i + 1 == args.size()) return usage(a + " needs a value");
      (a == "--cases" ? caseFile : folder) = args[++i];
      (a == "--cases" ? fromFile : toFolder) = true;
    } else if (a == "line") {
      wanted.insert(Shape::line);
    } else if (a == "triangle") {
      wanted.insert(Shape::triangle);
    } else if (a == "circle") {
      wanted.insert(Shape::circle);
    } else {
      return usage("unknown argument \"" + a + "\"");
    }
  }
  if (wanted.empty()) wanted = {Shape::line, Shape::triangle, Shape::circle};

  std::vector<Case> cases;
  if (fromFile) {
    std::string text, error;
    if (!readCaseFile(caseFile, text, error)) {
      err << "dotloom-check: " << printable(error) << "\n";
      return 2;
    }
    CaseFile file = parseCases(text, caseFile);
    if (!file.error.empty()) {
      err << file.error << "\n";
      return 2;
    }
    cases = std::move(file.cases);
  } else {
    cases = builtInCases();
  }

  std::vector<Verdict> verdicts;
  int failed = 0;
  for (const Case& c : cases) {
    if (!wanted.count(c.shape)) continue;
    verdicts.push_back({c, runCase(c, draw, limit)});
    report(out, verdicts.back());
    // Only --out draws the pictures once the case is reported.
    if (!toFolder) verdicts.back().summary.picture = {};
    out.flush();
    failed += !verdicts.back().pass();
  }
  out << verdicts.size() - std::size_t(failed) << " passed, " << failed
      << " failed\n";
  if (toFolder) {
    // Past a file size limit a write fails and is reported, instead of
    // the signal ending the program half-way through the pictures.
    platform::ignoreFileSizeSignal();
    std::string error;
    if (!writePictures(folder, verdicts, error)) {
      err << "dotloom-check: " << printable(error) << "\n";
      return 2;
    }
  }
  return reported(out, err, failed ? 1 : 0);
}

}  // namespace check
