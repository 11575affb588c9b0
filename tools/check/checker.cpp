#include "tools/check/checker.h"

#include <sys/stat.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "common/file_write.h"
#include "tools/check/formats.h"
#include "tools/check/picture_files.h"
#include "tools/check/report.h"

namespace check {

namespace {

const char* const USAGE =
    "usage: dotloom-check [line|triangle|circle]... [--cases FILE]...\n"
    "                     [--format text|json|junit|tap] [--output FILE]\n"
    "                     [--out DIR]\n"
    "Runs the project's Rasterizer2D over a table of cases and judges each\n"
    "result against the definition of a correct line, triangle or circle.\n"
    "  line|triangle|circle  the exercises to check (default: all three)\n"
    "  --cases FILE          your own cases instead of the built-in ones,\n"
    "                        one per line: \"line 2 3 40 17\",\n"
    "                        \"pair: triangle 0 0 9 0 0 9; triangle 9 0 9 9 "
    "0 9\";\n"
    "                        may be given more than once\n"
    "  --format F            text (the default), json, junit or tap\n"
    "  --output FILE         write the results to FILE, not standard output\n"
    "  --out DIR             also write the pictures of every failed case\n"
    "                        as PNG files and DIR/index.html\n"
    "Exit status: 0 all passed, 1 some failed, 2 usage or file error.\n";

// Case files are small text; a larger one is a mistake.
constexpr std::streamsize MAX_CASE_FILE = 1 << 20;

bool readCaseFile(const std::string& name, std::string& text,
                  std::string& error) {
  struct stat status;
  if (::stat(name.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
    error = "unable to read " + name;
    return false;
  }
  std::ifstream in(name, std::ios::binary);
  std::ostringstream content;
  char buffer[4096];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    content.write(buffer, in.gcount());
    if (content.tellp() > MAX_CASE_FILE) {
      error = name + ": larger than 1 MiB";
      return false;
    }
  }
  if (in.bad() || !in.eof()) {
    error = "unable to read " + name;
    return false;
  }
  text = content.str();
  return true;
}

struct Options {
  std::set<Shape> wanted;
  std::vector<std::string> caseFiles;
  Format format = Format::text;
  std::string output, folder;
  bool formatGiven = false, toFile = false, toFolder = false;
};

// "" when the arguments are good (or asked for help), else the problem.
std::string parseOptions(const std::vector<std::string>& args, Options& o,
                         bool& help) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-h" || a == "--help") {
      help = true;
      return "";
    }
    if (a == "--cases" || a == "--format" || a == "--output" || a == "--out") {
      if (i + 1 == args.size()) return a + " needs a value";
      const std::string& value = args[++i];
      if (a == "--cases") {
        o.caseFiles.push_back(value);
        continue;
      }
      bool& given = a == "--format"   ? o.formatGiven
                    : a == "--output" ? o.toFile
                                      : o.toFolder;
      if (given) return a + " given twice";
      given = true;
      if (a == "--format" && !parseFormat(value, o.format))
        return "unknown format \"" + value + "\" (text, json, junit, tap)";
      if (a == "--output") o.output = value;
      if (a == "--out") o.folder = value;
    } else if (a == "line") {
      o.wanted.insert(Shape::line);
    } else if (a == "triangle") {
      o.wanted.insert(Shape::triangle);
    } else if (a == "circle") {
      o.wanted.insert(Shape::circle);
    } else {
      return "unknown argument \"" + a + "\"";
    }
  }
  if (o.wanted.empty())
    o.wanted = {Shape::line, Shape::triangle, Shape::circle};
  return "";
}

}  // namespace

bool loadCases(const std::vector<std::string>& files, std::vector<Case>& cases,
               std::ostream& err, const std::string& program) {
  if (files.empty()) {
    cases = builtInCases();
    return true;
  }
  bool good = true;
  for (const std::string& name : files) {
    std::string text, error;
    if (!readCaseFile(name, text, error)) {
      err << program << ": " << error << "\n";
      good = false;
      continue;
    }
    CaseFile file = parseCases(text, name);
    for (const std::string& e : file.errors) err << e << "\n";
    good = good && file.errors.empty();
    cases.insert(cases.end(), file.cases.begin(), file.cases.end());
  }
  return good;
}

int runChecker(const std::vector<std::string>& args, const Draw& draw,
               std::ostream& out, std::ostream& err,
               std::chrono::milliseconds limit) {
  Options o;
  bool help = false;
  const std::string problem = parseOptions(args, o, help);
  if (!problem.empty()) {
    err << "dotloom-check: " << problem << "\n" << USAGE;
    return 2;
  }
  if (help) {
    out << USAGE;
    return 0;
  }
  std::vector<Case> cases;
  if (!loadCases(o.caseFiles, cases, err, "dotloom-check")) return 2;
  namePictures(cases);

  // Text to standard output goes out case by case, as the cases run;
  // everything else once all have run.
  std::ostringstream buffer;
  const bool streaming = o.format == Format::text && !o.toFile;
  std::ostream& sink = streaming ? out : buffer;
  std::vector<Verdict> verdicts;
  int failed = 0;
  for (const Case& c : cases) {
    if (!o.wanted.count(c.shape)) continue;
    verdicts.push_back(judge(c, runCase(c, draw, limit)));
    if (o.format == Format::text) {
      report(sink, verdicts.back());
      sink.flush();
    }
    failed += !verdicts.back().pass();
  }
  std::vector<CaseResult> results;
  for (const Verdict& v : verdicts) results.push_back(summarize(v));
  switch (o.format) {
    case Format::text:
      sink << verdicts.size() - std::size_t(failed) << " passed, " << failed
           << " failed\n";
      break;
    case Format::json:
      writeJson(sink, results);
      break;
    case Format::junit:
      writeJunit(sink, results, "dotloom-check");
      break;
    case Format::tap:
      writeTap(sink, results);
      break;
  }
  // Past a file size limit a write fails and is reported, instead of the
  // signal ending the program half-way through the files.
  if (o.toFile || o.toFolder) std::signal(SIGXFSZ, SIG_IGN);
  if (o.toFile && !filewrite::replaceFile(o.output, buffer.str())) {
    err << "dotloom-check: unable to write " << o.output << "\n";
    return 2;
  }
  if (!streaming && !o.toFile) out << buffer.str();
  if (o.toFolder) {
    std::string error;
    if (!writePictures(o.folder, verdicts, error) ||
        !replacePictureList(o.folder, pictureFiles(verdicts), error)) {
      err << "dotloom-check: " << error << "\n";
      return 2;
    }
  }
  return failed ? 1 : 0;
}

}  // namespace check
