#include "tools/check/checker.h"

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <set>
#include <sstream>

#include "common/exercise/plain_text.h"
#include "platform/failure.h"
#include "platform/file_read.h"
#include "platform/file_write.h"
#include "platform/signals.h"
#include "tools/check/formats.h"
#include "tools/check/picture_files.h"
#include "tools/check/report.h"
#include "tools/command_line/command_line.h"

namespace check {

namespace {

const char* const USAGE =
    "usage: dotloom-check [line|triangle|circle]... [--cases FILE]...\n"
    "                     [--format text|json|junit|tap|gradescope]\n"
    "                     [--output FILE] [--out DIR]\n"
    "Runs the project's Rasterizer2D over a table of cases and judges each\n"
    "result against the definition of a correct line, triangle or circle.\n"
    "  line|triangle|circle  the exercises to check (default: all three)\n"
    "  --cases FILE          your own cases instead of the built-in ones,\n"
    "                        one per line: \"line 2 3 40 17\",\n"
    "                        \"pair: triangle 0 0 9 0 0 9; triangle 9 0 9 9 "
    "0 9\";\n"
    "                        may be given more than once; \"3 points, "
    "...\"\n"
    "                        makes a case worth 3 (default 1)\n"
    "  --format F            text (the default), json, junit, tap, or\n"
    "                        gradescope (an autograder's results.json)\n"
    "  --output FILE         write the results to FILE, not standard output\n"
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
    error = "unable to read " + name + ": " + platform::lastFailure();
    return false;
  }
  return true;
}

// A report that did not reach its reader (a full disk) is no result.
int reported(std::ostream& out, std::ostream& err, int status) {
  // flush() returns the stream, which tests false if this flush or an earlier write failed, so one
  // test here covers the whole report. The status of the cases is then dropped in favour of 2.
  if (out.flush()) return status;
  err << "dotloom-check: unable to write the report\n";
  return 2;
}

struct Options {
  std::set<Shape> wanted;
  std::vector<std::string> caseFiles;
  Format format = Format::text;
  std::string output, folder;
  bool toFile = false, toFolder = false, help = false;
};

// "" when the arguments are good, else the problem.
std::string parseOptions(const std::vector<std::string>& args, Options& o) {
  using command_line::Option;
  const std::string problem =
      command_line::parse(args,
                          {{{"-h", "--help"},
                            Option::Value::none,
                            [&](const std::string&) {
                              o.help = true;
                              return "";
                            }},
                           {{"--cases"},
                            Option::Value::any,
                            [&](const std::string& file) {
                              o.caseFiles.push_back(file);
                              return "";
                            }},
                           {{"--format"},
                            Option::Value::once,
                            [&](const std::string& format) -> std::string {
                              if (parseFormat(format, o.format)) return "";
                              return "unknown format \"" + format +
                                     "\" (text, json, junit, tap, gradescope)";
                            }},
                           {{"--output"},
                            Option::Value::once,
                            [&](const std::string& file) {
                              o.output = file;
                              o.toFile = true;
                              return "";
                            }},
                           {{"--out"},
                            Option::Value::once,
                            [&](const std::string& folder) {
                              o.folder = folder;
                              o.toFolder = true;
                              return "";
                            }}},
                          [&](const std::string& name) -> std::string {
                            Shape shape{};
                            if (!shapeNamed(name, shape))
                              return "unknown argument \"" + name + "\"";
                            o.wanted.insert(shape);
                            return "";
                          });
  if (o.wanted.empty())
    for (const Shape shape : exercises()) o.wanted.insert(shape);
  return problem;
}

namespace fs = std::filesystem;

// The file a name reaches, through every link that exists, without a
// trailing "/".
fs::path reached(const std::string& name) {
  std::error_code code;
  fs::path path = fs::absolute(name, code);
  if (!code) {
    const fs::path resolved = fs::weakly_canonical(path, code);
    path = code ? path.lexically_normal() : resolved;
  }
  if (path.has_parent_path() && path.filename().empty())
    path = path.parent_path();
  return path;
}

bool sameFile(const std::string& a, const std::string& b) {
  std::error_code code;
  return fs::equivalent(a, b, code) || reached(a) == reached(b);
}

// Whether --out FOLDER writes or removes `file`.
bool writtenByOut(const std::string& folder, const std::string& file) {
  const fs::path target = reached(file);
  return target.parent_path() == reached(folder) &&
         isOutFileName(target.filename().string());
}

// "" when nothing the checker reads is a file it writes, else which: the
// report must not replace a case file, and neither may --out's files.
std::string samePlaceProblem(const Options& o) {
  for (const std::string& file : o.caseFiles) {
    if (o.toFile && sameFile(o.output, file))
      return "--output " + o.output + " is the case file " + file;
    if (o.toFolder && writtenByOut(o.folder, file))
      return "--cases " + file + " is one of the files that --out " + o.folder +
             " writes";
  }
  if (o.toFile && o.toFolder && writtenByOut(o.folder, o.output))
    return "--output " + o.output + " is one of the files that --out " +
           o.folder + " writes";
  return "";
}

}  // namespace

bool loadCases(const std::vector<std::string>& files, std::vector<Case>& cases,
               std::ostream& err, const std::string& program,
               const std::vector<std::string>& labels) {
  if (files.empty()) {
    cases = builtInCases();
    return true;
  }
  bool good = true;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string& name = files[i];
    std::string text, error;
    if (!readCaseFile(name, text, error)) {
      err << program << ": " << printable(error) << "\n";
      good = false;
      continue;
    }
    const std::string& label = labels.empty() ? name : labels[i];
    CaseFile file = parseCases(text, label);
    // Its mistakes are told by the file's own name.
    if (!file.errors.empty() && label != name) file = parseCases(text, name);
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
  const std::string problem = parseOptions(args, o);
  // Asked for before any mistake, help is all that is done.
  if (o.help) {
    out << USAGE;
    return reported(out, err, 0);
  }
  if (!problem.empty()) {
    err << "dotloom-check: " << printable(problem) << "\n" << USAGE;
    return 2;
  }
  const std::string samePlace = samePlaceProblem(o);
  if (!samePlace.empty()) {
    err << "dotloom-check: " << printable(samePlace) << "\n";
    return 2;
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
  std::vector<CaseResult> results;
  int failed = 0;
  std::string pictureError;
  CaseOutputs printed;
  // Past a file size limit a write fails and is reported, instead of the
  // signal ending the program half-way through the files.
  if (o.toFile || o.toFolder) platform::ignoreFileSizeSignal();
  for (const Case& c : cases) {
    if (!o.wanted.count(c.shape)) continue;
    const platform::ChildResult child = drawCase(c, draw, limit);
    verdicts.push_back({c, judgeDrawing(c, child)});
    const std::string output = caseOutput(child);
    if (o.format == Format::text) {
      report(sink, verdicts.back());
      reportOutput(sink, output);
      sink.flush();
    }
    printed.add(c.label, output);
    // --out draws the pictures as each case is judged, so that none is
    // kept; after a picture that could not be written, no more are drawn.
    if (o.toFolder && pictureError.empty())
      writeCasePictures(o.folder, verdicts.back(), pictureError);
    else
      verdicts.back().summary.picture = {};
    results.push_back(resultOf(verdicts.back()));
    failed += !verdicts.back().pass();
  }
  switch (o.format) {
    case Format::text:
      writeTextTotals(sink, results);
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
    case Format::gradescope:
      writeGradescope(sink, results, printed.text());
      break;
  }
  if (o.toFile && !platform::replaceFile(o.output, buffer.str())) {
    err << "dotloom-check: unable to write " << printable(o.output) << ": "
        << printable(platform::lastFailure()) << "\n";
    return 2;
  }
  if (!streaming && !o.toFile) out << buffer.str();
  if (o.toFolder) {
    std::string error = pictureError;
    if (!error.empty() ||
        !writePictures(o.folder, verdicts, error, printed.text()) ||
        !replacePictureList(o.folder, pictureFiles(verdicts), error)) {
      err << "dotloom-check: " << printable(error) << "\n";
      return 2;
    }
  }
  return reported(out, err, failed ? 1 : 0);
}

}  // namespace check
