#include "tools/grade/grader.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "platform/file_write.h"
#include "platform/signals.h"
#include "tools/check/checker.h"
#include "common/exercise/plain_text.h"
#include "tools/command_line/command_line.h"
#include "tools/grade/class_files.h"
#include "tools/grade/json_read.h"
#include "tools/grade/student_build.h"

namespace grade {

namespace {

const char* const USAGE =
    "usage: dotloom-grade SUBMISSIONS --out DIR [--jobs N] [--cases FILE]...\n"
    "                     [--build-time SECONDS] [--user NAME] [--kit DIR]\n"
    "Builds each student's rasterizer2d.cpp alone against the project's own\n"
    "checker, runs the checker on it and writes the class's grades.\n"
    "  SUBMISSIONS         a folder with one entry per student: NAME.cpp, or\n"
    "                      a folder NAME/ holding rasterizer2d.cpp\n"
    "  --out DIR           where grades.csv, grades.json, index.html and the\n"
    "                      students' reports go; builds are kept in DIR/build\n"
    "  --jobs N            students built and checked at once (default: the\n"
    "                      number of processors)\n"
    "  --cases FILE        the teacher's cases for every student, as for\n"
    "                      dotloom-check; may be given more than once\n"
    "  --build-time S      time limit of each build (default 120 s)\n"
    "  --user NAME         under root, the one user that every student's code\n"
    "                      runs as (default: a user id of its own for each)\n"
    "  --kit DIR           the grading kit (default: the one installed\n"
    "                      beside the program, or the build folder's)\n"
    "Exit status: 0 all graded, 2 usage, case file, kit or write error.\n";

struct Options {
  std::string submissions, out, user, kit;
  std::vector<std::string> caseFiles;
  unsigned jobs = 0;
  std::chrono::seconds buildTime{120};
};

bool number(const std::string& text, unsigned low, unsigned high,
            unsigned& value) {
  char* end = nullptr;
  const unsigned long n = std::strtoul(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || text[0] == '-' || n < low || n > high)
    return false;
  value = unsigned(n);
  return true;
}

std::string parseOptions(const std::vector<std::string>& args, Options& o,
                         bool& help) {
  using command_line::Option;
  const auto text = [](std::string& field) {
    return [&field](const std::string& value) {
      field = value;
      return "";
    };
  };
  const std::string problem = command_line::parse(
      args,
      {{{"-h", "--help"},
        Option::Value::none,
        [&](const std::string&) {
          help = true;
          return "";
        }},
       {{"--out"}, Option::Value::any, text(o.out)},
       {{"--user"}, Option::Value::any, text(o.user)},
       {{"--kit"}, Option::Value::any, text(o.kit)},
       {{"--cases"},
        Option::Value::any,
        [&](const std::string& file) {
          o.caseFiles.push_back(file);
          return "";
        }},
       {{"--jobs"},
        Option::Value::any,
        [&](const std::string& value) {
          return number(value, 1, 256, o.jobs) ? "" : "--jobs takes 1 to 256";
        }},
       {{"--build-time"},
        Option::Value::any,
        [&](const std::string& value) {
          unsigned n = 0;
          if (!number(value, 1, 86400, n))
            return "--build-time takes 1 to 86400";
          o.buildTime = std::chrono::seconds(n);
          return "";
        }}},
      [&](const std::string& folder) {
        if (!o.submissions.empty()) return "more than one SUBMISSIONS folder";
        o.submissions = folder;
        return "";
      });
  if (!problem.empty() || help) return problem;
  if (o.submissions.empty()) return "no SUBMISSIONS folder";
  if (o.out.empty()) return "no --out DIR";
  if (o.jobs == 0) o.jobs = std::max(1u, std::thread::hardware_concurrency());
  return "";
}

std::string absolute(const std::string& path) {
  std::error_code code;
  const std::filesystem::path full = std::filesystem::absolute(path, code);
  return code ? path : full.lexically_normal().string();
}

// The class's cases, as the checker will name them: copies of the case
// files in DIR/cases, each under its own name.
struct ClassCases {
  std::vector<check::Case> cases;
  std::string folder;             // where the checker runs
  std::vector<std::string> args;  // "--cases NAME"...
};

bool prepareCases(const Options& o, ClassCases& c, std::ostream& err) {
  if (!check::loadCases(o.caseFiles, c.cases, err, "dotloom-grade"))
    return false;
  if (o.caseFiles.empty()) return true;
  c.cases.clear();
  c.folder = o.out + "/cases";
  std::error_code code;
  std::filesystem::remove_all(c.folder, code);
  std::filesystem::create_directories(c.folder, code);
  std::set<std::string> names;
  for (std::size_t i = 0; i < o.caseFiles.size(); ++i) {
    // Each file under its own name, numbered where two share one.
    const std::string base =
        std::filesystem::path(o.caseFiles[i]).filename().string();
    std::string copy = base;
    for (int n = 2; !names.insert(copy).second; ++n)
      copy = std::to_string(n) + "-" + base;
    std::ifstream in(o.caseFiles[i], std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!platform::replaceFile(c.folder + "/" + copy, text.str())) {
      err << "dotloom-grade: unable to write "
          << check::printable(c.folder + "/" + copy) << "\n";
      return false;
    }
    // The copy is what the checker reads, under the name it is given.
    const check::CaseFile file = check::parseCases(text.str(), copy);
    c.cases.insert(c.cases.end(), file.cases.begin(), file.cases.end());
    c.args.push_back("--cases");
    c.args.push_back(copy);
  }
  return true;
}

// Every case failed, for a submission that has no results of its own.
std::vector<check::CaseResult> allFailed(const std::vector<check::Case>& cases,
                                         const std::string& message) {
  check::Summary failed;
  failed.failure = message;
  std::vector<check::CaseResult> results;
  for (const check::Case& c : cases)
    results.push_back(check::resultOf({c, failed}));
  return results;
}

// Whether the results are of the class's cases, in order: a checker that
// reports other cases (or none) has not run them.
bool sameCases(const std::vector<check::CaseResult>& results,
               const std::vector<check::Case>& cases) {
  if (results.size() != cases.size()) return false;
  for (std::size_t i = 0; i < cases.size(); ++i)
    if (results[i].exercise != check::name(cases[i].shape) ||
        results[i].calls.size() != cases[i].calls.size())
      return false;
  return true;
}

struct Class {
  Options options;
  Kit kit;
  ClassCases cases;
  std::optional<platform::User> user;  // shared by all, with --user
  std::vector<platform::User> own;     // one per student, without
  std::optional<platform::User> userOf(std::size_t student) const {
    if (own.empty()) return user;
    return own[student];
  }
};

// Runs the student's checker on the class's cases; its pictures go to the
// student's report folder, its results come back on its standard output.
void check(const Class& k, const std::optional<platform::User>& user,
           const Build& build, const std::string& report, Grade& g) {
  std::error_code code;
  std::filesystem::remove_all(report, code);
  std::filesystem::create_directories(report, code);
  if (user) platform::chownTree(report, user->uid, user->gid);
  std::vector<std::string> argv = {build.checker, "--format", "json", "--out",
                                   report};
  argv.insert(argv.end(), k.cases.args.begin(), k.cases.args.end());
  platform::ChildLimits limits;
  // Each case has its own limit of 2 s inside the checker.
  const std::chrono::seconds time(30 + 3 * k.cases.cases.size());
  limits.time = time;
  if (!k.kit.sanitized) limits.memory = 8ull << 30;
  limits.fileSize = 64ull << 20;
  limits.processes = PROCESSES;
  limits.outputLimit = 64u << 20;
  limits.errorLimit = 64u << 10;
  const platform::ChildResult ran = platform::run(
      argv, k.cases.folder.empty() ? report : k.cases.folder, limits, user);
  if (user) platform::reclaimTree(report);
  g.buildLog = ran.errors;
  using End = platform::ChildResult::End;
  if (ran.end == End::TimedOut)
    g.message =
        "the checker took longer than " + std::to_string(time.count()) + " s";
  else if (ran.end == End::Crashed)
    g.message = "the checker was ended by " + ran.why;
  else if (ran.end == End::NotStarted)
    g.message = "unable to start the checker: " + ran.why;
  else if (ran.status != 0 && ran.status != 1)
    g.message = "the checker exited with status " + std::to_string(ran.status);
  else if (!readResults(ran.output, g.results) ||
           !sameCases(g.results, k.cases.cases))
    g.message = "the checker's results are not those of the class's cases";
  g.status = g.message.empty() ? Status::ok : Status::noResult;
}

Grade gradeOne(const Class& k, const Student& s,
               const std::optional<platform::User>& user) {
  Grade g;
  g.student = s;
  const std::string base = k.options.out;
  if (s.source.empty()) {
    g.status = Status::noSource;
    g.message = "the folder holds no rasterizer2d.cpp";
  } else if (const Submission source =
                 readSubmission(k.options.submissions, s.source);
             !source.refused.empty()) {
    g.status =
        source.notRegular ? Status::notRegularFile : Status::doesNotCompile;
    g.message = source.refused;
  } else {
    const Build build =
        buildStudent(k.kit, source.text, base + "/build/" + s.folder,
                     k.options.buildTime, user);
    if (build.status == Build::ok) {
      check(k, user, build, base + "/students/" + s.folder + "/report", g);
    } else {
      g.status = build.status == Build::timedOut ? Status::buildTimedOut
                                                 : Status::doesNotCompile;
      g.message = build.firstError;
      g.buildLog = build.log;
    }
  }
  if (g.status != Status::ok)
    g.results = allFailed(k.cases.cases,
                          std::string(statusText(g.status)) + ": " + g.message);
  g.totals = check::totalsByExercise(g.results);
  return g;
}

bool writeFile(const std::string& path, const std::string& bytes,
               std::ostream& err) {
  if (platform::replaceFile(path, bytes)) return true;
  err << "dotloom-grade: unable to write " << check::printable(path) << "\n";
  return false;
}

bool writeStudentFiles(const std::string& out, const Grade& g,
                       std::ostream& err) {
  std::error_code code;
  std::filesystem::create_directories(out + "/students/" + g.student.folder,
                                      code);
  if (!writeFile(out + "/" + junitFile(g), studentJunit(g), err)) return false;
  return g.status == Status::ok ||
         writeFile(out + "/" + reportPage(g), buildPage(g), err);
}

}  // namespace

int runGrader(const std::vector<std::string>& args, std::ostream& out,
              std::ostream& err) {
  Class k;
  bool help = false;
  const std::string problem = parseOptions(args, k.options, help);
  if (help) {
    out << USAGE;
    return 0;
  }
  if (!problem.empty()) {
    err << "dotloom-grade: " << check::printable(problem) << "\n" << USAGE;
    return 2;
  }
  Options& o = k.options;
  o.out = absolute(o.out);
  std::string error;
  std::vector<Student> students;
  std::vector<std::string> skipped;
  if (!readKit(o.kit.empty() ? defaultKitFolder() : o.kit, k.kit, error) ||
      !listSubmissions(o.submissions, students, skipped, error)) {
    err << "dotloom-grade: " << check::printable(error) << "\n";
    return 2;
  }
  out << "kit: " << check::printable(k.kit.folder) << "\n";
  k.user = platform::unprivilegedUser(o.user, error);
  if (!error.empty()) {
    err << "dotloom-grade: " << check::printable(error) << "\n";
    return 2;
  }
  // Unless named, the students' user is none of them all: each has an id
  // of its own, so that none reaches another's files or processes.
  if (k.user && o.user.empty()) {
    k.own = platform::ownUsers(students.size());
    if (k.own.empty())
      err << "dotloom-grade: no user ids of their own here: the students "
             "share "
          << k.user->name << "\n";
    else
      k.user = k.own.front();
  }
  // Their ids read what others may: the submissions too, unless closed.
  if (k.user && platform::userCanRead(*k.user, o.submissions))
    err << "dotloom-grade: the students' code may read "
        << check::printable(o.submissions)
        << ": close it to others (chmod 700) so that none reads another's "
           "submission\n";
  for (const std::string& name : skipped)
    err << "dotloom-grade: skipped " << check::printable(name)
        << " (neither a .cpp file nor a folder)\n";
  std::error_code code;
  std::filesystem::create_directories(o.out, code);
  if (code) {
    err << "dotloom-grade: unable to create " << check::printable(o.out)
        << "\n";
    return 2;
  }
  if (!prepareCases(o, k.cases, err)) return 2;
  // The students' user gets a copy of the kit it can read, in the class
  // folder, which it must be able to enter.
  if (k.user && (!copyKit(k.kit, o.out + "/kit", error) ||
                 !platform::userCanRead(*k.user, k.kit.archive))) {
    err << "dotloom-grade: "
        << check::printable(error.empty()
                                ? k.user->name + " may not enter " + o.out +
                                      ": grade into a folder that others may "
                                      "enter, or name another --user"
                                : error)
        << "\n";
    return 2;
  }
  // Past a file size limit a write fails and is reported.
  platform::ignoreFileSizeSignal();

  std::vector<Grade> grades(students.size());
  std::atomic<std::size_t> next{0};
  std::mutex print;
  const auto work = [&] {
    for (std::size_t i; (i = next++) < students.size();) {
      grades[i] = gradeOne(k, students[i], k.userOf(i));
      const Grade& g = grades[i];
      std::lock_guard<std::mutex> lock(print);
      const check::Totals all = overall(g);
      out << check::printable(g.student.name) << ": " << statusText(g.status)
          << ", " << all.passed << "/" << all.total << "\n";
      out.flush();
    }
  };
  std::vector<std::thread> workers;
  for (unsigned j = 0; j < std::min<std::size_t>(o.jobs, students.size()); ++j)
    workers.emplace_back(work);
  for (std::thread& t : workers) t.join();

  bool written = true;
  for (const Grade& g : grades)
    written = writeStudentFiles(o.out, g, err) && written;
  written = writeFile(o.out + "/grades.csv", gradesCsv(grades), err) &&
            writeFile(o.out + "/grades.json", gradesJson(grades), err) &&
            writeFile(o.out + "/index.html", classPage(grades), err) && written;
  if (!written) return 2;
  out << "graded " << grades.size()
      << (grades.size() == 1 ? " submission: " : " submissions: ")
      << check::printable(o.out + "/index.html") << "\n";
  return 0;
}

}  // namespace grade
