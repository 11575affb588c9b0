#include "tools/grade/grader.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "common/exercise/plain_text.h"
#include "platform/file_open.h"
#include "platform/file_write.h"
#include "platform/programs.h"
#include "platform/signals.h"
#include "tools/check/checker.h"
#include "tools/check/drawing_channel.h"
#include "tools/check/picture_files.h"
#include "tools/check/runner.h"
#include "tools/command_line/command_line.h"
#include "tools/grade/class_files.h"
#include "tools/grade/isolation.h"
#include "tools/grade/out_folder.h"
#include "tools/grade/student_build.h"

namespace grade {

namespace {

const char* const USAGE =
    "usage: dotloom-grade SUBMISSIONS --out DIR [--jobs N] [--cases FILE]...\n"
    "                     [--build-time SECONDS] [--student-time SECONDS]\n"
    "                     [--isolation I] [--user NAME] [--kit DIR]\n"
    "                     [--format plain|gradescope]\n"
    "Builds each student's rasterizer2d.cpp alone against the project's own\n"
    "checker, has it draw every case and judges the pixels it sent back.\n"
    "  SUBMISSIONS         a folder with one entry per student: NAME.cpp, or\n"
    "                      a folder NAME/ holding rasterizer2d.cpp\n"
    "  --out DIR           where grades.csv, grades.json, index.html and the\n"
    "                      students' reports go; builds are kept in DIR/build\n"
    "  --jobs N            students built and checked at once (default: the\n"
    "                      number of processors)\n"
    "  --cases FILE        the teacher's cases for every student, as for\n"
    "                      dotloom-check; may be given more than once\n"
    "  --build-time S      time limit of each build (default 120 s)\n"
    "  --student-time S    the time all of a student's cases share (default\n"
    "                      30 s and 1 s per case)\n"
    "  --isolation I       sandbox (bubblewrap), \"own user\" (an id of its\n"
    "                      own for each student, under root) or \"shared\n"
    "                      user\"; refused when not available (default: the\n"
    "                      strongest there is)\n"
    "  --user NAME         under root, the one user that every student's code\n"
    "                      runs as (default: a user id of its own for each)\n"
    "  --kit DIR           the grading kit (default: the one installed\n"
    "                      beside the program, or the build folder's)\n"
    "  --format F          gradescope: also a results.json for each student\n"
    "Exit status: 0 all graded, 2 usage, case file, kit or write error.\n";

struct Options {
  std::string submissions, out, user, kit;
  std::vector<std::string> caseFiles;
  unsigned jobs = 0;
  std::chrono::seconds buildTime{120};
  std::chrono::seconds studentTime{0};  // 0: 30 s and 1 s per case
  std::optional<Isolation> isolation;   // the strongest there is
  bool gradescope = false;
};

// Accepts a whole decimal number from low to high and leaves `value` alone on failure. The end
// pointer must reach the terminator, so "8x" is refused. A leading minus is refused by hand,
// because strtoul would wrap "-1" round to a huge number. A number too large for unsigned long
// comes back as the maximum and fails the test against `high`.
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
  const auto seconds = [](const char* option, std::chrono::seconds& field) {
    return [option, &field](const std::string& value) -> std::string {
      unsigned n = 0;
      if (!number(value, 1, 86400, n))
        return std::string(option) + " takes 1 to 86400";
      field = std::chrono::seconds(n);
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
        seconds("--build-time", o.buildTime)},
       {{"--student-time"},
        Option::Value::any,
        seconds("--student-time", o.studentTime)},
       {{"--isolation"},
        Option::Value::once,
        [&](const std::string& value) -> std::string {
          Isolation isolation{};
          if (!isolationNamed(value, isolation))
            return "unknown isolation \"" + value +
                   "\" (sandbox, own user, shared user)";
          o.isolation = isolation;
          return "";
        }},
       {{"--format"},
        Option::Value::once,
        [&](const std::string& value) -> std::string {
          if (value == "gradescope")
            o.gradescope = true;
          else if (value != "plain")
            return "unknown format \"" + value + "\" (plain, gradescope)";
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

// Also removes "." and ".." steps from the path. When the current folder cannot be found out, the
// path comes back as it was given.
std::string absolute(const std::string& path) {
  std::error_code code;
  const std::filesystem::path full = std::filesystem::absolute(path, code);
  return code ? path : full.lexically_normal().string();
}

// The class's cases, named as the checker names a case file's cases:
// after the file's name, numbered where two files share one.
bool loadClassCases(const Options& o, std::vector<check::Case>& cases,
                    std::ostream& err) {
  std::vector<std::string> labels;
  std::set<std::string> names;
  for (const std::string& path : o.caseFiles) {
    const std::string base = std::filesystem::path(path).filename().string();
    std::string name = base;
    for (int n = 2; !names.insert(name).second; ++n)
      name = std::to_string(n) + "-" + base;
    labels.push_back(name);
  }
  return check::loadCases(o.caseFiles, cases, err, "dotloom-grade", labels);
}

// Whether `path` names something inside `folder` (or the folder itself),
// links resolved as far as they lead.
bool inside(const std::string& path, const std::string& folder) {
  std::error_code code;
  const std::string full =
      std::filesystem::weakly_canonical(path, code).string();
  const std::string within =
      std::filesystem::weakly_canonical(folder, code).string();
  return full == within || full.rfind(within + "/", 0) == 0;
}

// The folder the students' processes work in, outside --out: one scratch
// folder each below it, and the cases they draw. Removed when the grader
// ends, by a signal too.
std::mutex scratchMutex;
std::string scratchRoot;

}  // namespace

void removeScratch() {
  std::lock_guard<std::mutex> lock(scratchMutex);
  std::error_code code;
  if (!scratchRoot.empty()) std::filesystem::remove_all(scratchRoot, code);
  scratchRoot.clear();
}

namespace {

bool makeScratch(const std::string& cases, std::string& error) {
  std::error_code code;
  std::string pattern =
      (std::filesystem::temp_directory_path(code) / "dotloom-grade-XXXXXX")
          .string();
  if (!platform::makeTemporaryFolder(pattern)) {
    error = "unable to make a scratch folder in " +
            std::filesystem::temp_directory_path(code).string();
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(scratchMutex);
    scratchRoot = pattern;
  }
  // The students' ids may pass through to their own folders, and read the
  // cases.
  std::filesystem::permissions(pattern, std::filesystem::perms(0711), code);
  platform::PendingFile file(pattern + "/", 0644);
  if (!file.ok() || !file.write(cases) || !file.replace(pattern + "/cases")) {
    error = "unable to write " + pattern + "/cases";
    return false;
  }
  return true;
}

// Every case failed, for a submission that has no results of its own.
std::vector<check::CaseResult> allFailed(const std::vector<check::Case>& cases,
                                         const std::string& message) {
  // One Summary carrying the message serves each case. The results have the same type as those
  // read from a checker, so the totals need no path of their own for failures.
  check::Summary failed;
  failed.failure = message;
  std::vector<check::CaseResult> results;
  for (const check::Case& c : cases)
    results.push_back(check::resultOf({c, failed}));
  return results;
}

struct Class {
  Options options;
  Kit kit;
  std::vector<check::Case> cases;
  std::optional<platform::User> user;  // shared by all, with --user
  std::vector<platform::User> own;     // one per student, without
  Isolation isolation = Isolation::sharedUser;
  std::string bwrap;  // with a sandbox
  std::optional<platform::User> userOf(std::size_t student) const {
    if (own.empty()) return user;
    return own[student];
  }
  std::chrono::seconds studentTime() const {
    if (options.studentTime.count()) return options.studentTime;
    return std::chrono::seconds(30 + cases.size());
  }
};

// A scratch folder of the student's own, empty, that only its id may
// enter, and the environment its processes get: none of the grader's own
// but the path to programs and the language.
Scratch scratchOf(const Class& k, const Student& s,
                  const std::optional<platform::User>& user) {
  Scratch scratch;
  {
    std::lock_guard<std::mutex> lock(scratchMutex);
    scratch.folder = scratchRoot + "/" + s.folder;
    // In the sandbox it sees the kit, its build and the cases, no more.
    if (k.isolation == Isolation::sandbox)
      scratch.visible = {k.kit.folder, k.options.out + "/build/" + s.folder,
                         scratchRoot + "/cases"};
  }
  scratch.bwrap = k.bwrap;
  std::error_code code;
  std::filesystem::remove_all(scratch.folder, code);
  std::filesystem::create_directory(scratch.folder, code);
  if (user) platform::chownTree(scratch.folder, user->uid, user->gid);
  for (const char* name : {"PATH", "LANG", "LC_ALL"})
    if (const char* value = std::getenv(name))
      scratch.environment.push_back(std::string(name) + "=" + value);
  for (const char* name : {"HOME", "TMPDIR"})
    scratch.environment.push_back(std::string(name) + "=" + scratch.folder);
  return scratch;
}

// Why the cases not drawn have no drawing: how the program ended.
std::string notDrawn(const platform::ChildResult& ran,
                     std::chrono::seconds time, bool refused) {
  using End = platform::ChildResult::End;
  if (refused) return "the program sent what is not a drawing of the case";
  switch (ran.end) {
    case End::TimedOut:
      return "the student's time of " + std::to_string(time.count()) +
             " s ran out";
    case End::NotStarted:
      return "unable to start the program: " + ran.why;
    case End::Crashed:
      return "the program was ended by " + ran.why;
    default:
      return "the program exited with status " + std::to_string(ran.status);
  }
}

// Runs the student's program on the class's cases, each drawn in a
// process of its own there, and judges each drawing as it comes. The
// pictures and every message are the grader's, into `report` (relative
// to --out); the program's output is only its output.
void draw(const Class& k, const std::optional<platform::User>& user,
          const Build& build, const Scratch& scratch, const std::string& report,
          Grade& g) {
  const std::string& out = k.options.out;
  std::string error;
  std::vector<check::Verdict> verdicts;
  std::string pictureError;
  check::CaseOutputs printed;
  check::DrawingReader reader(
      k.cases,
      [&](std::size_t i, check::Summary summary, const std::string& output) {
        verdicts.push_back({k.cases[i], std::move(summary)});
        printed.add(k.cases[i].label, output);
        if (pictureError.empty())
          check::writeCasePictures(out + "/" + report, verdicts.back(),
                                   pictureError);
        else
          verdicts.back().summary.picture = {};
      });
  bool refused = false;
  platform::Exchange exchange{scratch.environment,
                              [&](const char* bytes, std::size_t size) {
                                refused = !reader.receive(bytes, size);
                                return !refused;
                              }};
  platform::ChildLimits limits;
  limits.time = k.studentTime();
  if (!k.kit.sanitized) limits.memory = 8ull << 30;
  limits.fileSize = 64ull << 20;
  limits.processes = PROCESSES;
  limits.outputLimit = check::MAX_OUTPUT + 1;
  limits.errorLimit = check::MAX_OUTPUT + 1;
  std::string casesFile;
  {
    std::lock_guard<std::mutex> lock(scratchMutex);
    casesFile = scratchRoot + "/cases";
  }
  const platform::ChildResult ran =
      platform::run(scratch.wrap({build.checker, "--draw", casesFile}),
                    scratch.folder, limits, user, exchange);
  // What the student's program printed, then what each case's drawing did,
  // as the checker shows them, each cut to a limit.
  const std::string output =
      check::outputOf(ran.output, ran.errors) + printed.text();
  if (reader.judged() < k.cases.size()) {
    const std::string why = notDrawn(ran, k.studentTime(), refused);
    g.message = why + " after " + std::to_string(reader.judged()) + " of " +
                std::to_string(k.cases.size()) + " cases";
    for (std::size_t i = reader.judged(); i < k.cases.size(); ++i)
      verdicts.push_back(
          {k.cases[i], check::unjudged(k.cases[i], "not drawn: " + why)});
  }
  if (!pictureError.empty() ||
      !check::writePictures(out + "/" + report, verdicts, error, output))
    g.message += (g.message.empty() ? "" : "; ") +
                 (pictureError.empty() ? error : pictureError);
  for (const check::Verdict& v : verdicts) g.results.push_back(resultOf(v));
  g.status = reader.judged() == k.cases.size() ? Status::ok : Status::noResult;
  g.reported = true;
}

// The files of `uid`, an id of no one else's, left where any may write.
void removeLeftovers(const std::optional<platform::User>& user) {
  if (!user || !user->own) return;
  for (const char* folder : {"/tmp", "/var/tmp", "/dev/shm"})
    platform::removeEntriesOf(folder, user->uid);
}

// The strongest isolation there is, or the one asked for when there is
// that; false with `error` set when not.
bool chooseIsolation(const Options& o, std::size_t students, Class& k,
                     std::string& error) {
  const bool asked = o.isolation.has_value();
  const Isolation wanted = o.isolation.value_or(Isolation::sandbox);
  if (wanted != Isolation::sharedUser && k.user && o.user.empty()) {
    // Each student an id of its own, so that none reaches another's
    // files or processes.
    k.own = platform::ownUsers(students);
    if (!k.own.empty()) k.user = k.own.front();
  }
  if (wanted == Isolation::sandbox) k.bwrap = findSandbox(k.user);
  if (!k.bwrap.empty())
    k.isolation = Isolation::sandbox;
  else if (!k.own.empty())
    k.isolation = Isolation::ownUser;
  else
    k.isolation = Isolation::sharedUser;
  if (asked && k.isolation != wanted) {
    error = wanted == Isolation::sandbox
                ? "no sandbox here: bwrap (bubblewrap) is not installed, or "
                  "cannot make one"
            : !o.user.empty()
                ? "--user names one user for all: it is a shared user"
                : "no user ids of their own here: they need the grader to "
                  "run as root";
    return false;
  }
  return true;
}

Grade gradeOne(const Class& k, const Student& s,
               const std::optional<platform::User>& user) {
  Grade g;
  g.student = s;
  g.isolation = isolationText(k.isolation);
  const std::string& out = k.options.out;
  const std::string build = "build/" + s.folder;
  const std::string report = "students/" + s.folder + "/report";
  std::string error;
  if (s.source.empty()) {
    g.status = Status::noSource;
    g.message = "the folder holds no rasterizer2d.cpp";
  } else if (const Submission source =
                 readSubmission(k.options.submissions, s.source);
             !source.refused.empty()) {
    g.status =
        source.notRegular ? Status::notRegularFile : Status::doesNotCompile;
    g.message = source.refused;
  } else if (!ownFolder(out, build + "/common", error) ||
             !freshFolder(out, report, error)) {
    g.message = error;
  } else {
    const Scratch scratch = scratchOf(k, s, user);
    const Build built = buildStudent(k.kit, source.text, out + "/" + build,
                                     scratch, k.options.buildTime, user);
    if (built.status == Build::ok) {
      draw(k, user, built, scratch, report, g);
    } else {
      g.status = built.status == Build::timedOut ? Status::buildTimedOut
                 : built.status == Build::usesDefinitions
                     ? Status::usesDefinitions
                     : Status::doesNotCompile;
      g.message = built.firstError;
      g.buildLog = built.log;
    }
    std::error_code code;
    std::filesystem::remove_all(scratch.folder, code);
    removeLeftovers(user);
  }
  if (g.results.empty())
    g.results = allFailed(k.cases,
                          std::string(statusText(g.status)) + ": " + g.message);
  g.totals = check::totalsByExercise(g.results);
  return g;
}

bool writeFile(const std::string& out, const std::string& relative,
               const std::string& bytes, std::ostream& err) {
  std::string error;
  if (ownFile(out, relative, bytes, error)) return true;
  err << "dotloom-grade: " << check::printable(error) << "\n";
  return false;
}

bool writeStudentFiles(const Options& o, const Grade& g, std::ostream& err) {
  const std::string& out = o.out;
  if (!writeFile(out, junitFile(g), studentJunit(g), err)) return false;
  if (o.gradescope &&
      !writeFile(out, gradescopeFile(g), studentGradescope(g), err))
    return false;
  return g.reported || writeFile(out, reportPage(g), buildPage(g), err);
}

}  // namespace

int runGrader(const std::vector<std::string>& args, std::ostream& out,
              std::ostream& err) {
  Class k;
  bool help = false;
  const std::string problem = parseOptions(args, k.options, help);
  if (!problem.empty()) {
    err << "dotloom-grade: " << check::printable(problem) << "\n" << USAGE;
    return 2;
  }
  if (help) {
    out << USAGE;
    return 0;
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
  if (!chooseIsolation(o, students.size(), k, error)) {
    err << "dotloom-grade: " << check::printable(error) << "\n";
    return 2;
  }
  out << "isolation: " << isolationText(k.isolation) << "\n";
  if (k.isolation == Isolation::sharedUser && k.user && o.user.empty() &&
      !o.isolation)
    err << "dotloom-grade: no user ids of their own here: the students "
           "share "
        << k.user->name << "\n";
  // Outside a sandbox their ids read what others may: the submissions too,
  // unless closed.
  if (k.isolation != Isolation::sandbox && k.user &&
      platform::userCanRead(*k.user, o.submissions))
    err << "dotloom-grade: the students' code may read "
        << check::printable(o.submissions)
        << ": close it to others (chmod 700) so that none reads another's "
           "submission\n";
  for (const std::string& name : skipped)
    err << "dotloom-grade: skipped " << check::printable(name)
        << " (neither a .cpp file nor a folder)\n";
  // A case file is read before anything is written, and never one that
  // the grader may write.
  for (const std::string& file : o.caseFiles)
    if (inside(file, o.out)) {
      err << "dotloom-grade: the case file " << check::printable(file)
          << " lies in --out " << check::printable(o.out)
          << ", which the grader writes: keep it elsewhere\n";
      return 2;
    }
  if (!loadClassCases(o, k.cases, err)) return 2;
  check::namePictures(k.cases);
  std::error_code code;
  std::filesystem::create_directories(o.out, code);
  if (code) {
    err << "dotloom-grade: unable to create " << check::printable(o.out)
        << "\n";
    return 2;
  }
  if (!makeScratch(check::encodeCases(k.cases), error)) {
    err << "dotloom-grade: " << check::printable(error) << "\n";
    removeScratch();
    return 2;
  }
  // The students' user gets a copy of the kit it can read, in the class
  // folder, which it must be able to enter.
  if (k.user && (!ownFolder(o.out, "kit", error) ||
                 !copyKit(k.kit, o.out + "/kit", error) ||
                 !platform::userCanRead(*k.user, k.kit.archive))) {
    err << "dotloom-grade: "
        << check::printable(error.empty()
                                ? k.user->name + " may not enter " + o.out +
                                      ": grade into a folder that others may "
                                      "enter, or name another --user"
                                : error)
        << "\n";
    removeScratch();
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
  removeScratch();

  bool written = true;
  for (const Grade& g : grades)
    written = writeStudentFiles(o, g, err) && written;
  // One file that cannot be written costs only that file.
  for (const auto& [name, bytes] :
       {std::pair<const char*, std::string>{"grades.csv", gradesCsv(grades)},
        {"grades.json", gradesJson(grades)},
        {"index.html", classPage(grades)}})
    written = writeFile(o.out, name, bytes, err) && written;
  if (!written) return 2;
  out << "graded " << grades.size()
      << (grades.size() == 1 ? " submission: " : " submissions: ")
      << check::printable(o.out + "/index.html") << "\n";
  return 0;
}

}  // namespace grade
