// dotloom-grade on classes made from the project's own exercise file (as
// shipped, with a syntax error, with a triangle that never returns),
// judged against what the checker says of that file in-process; its
// parts on hand-made input.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/shell_output.h"
#include "tests/temp_folder.h"
#include "tools/check/checker.h"
#include "tools/check/formats.h"
#include "tools/grade/json_read.h"
#include "tools/grade/student_build.h"
#include "tools/grade/submissions.h"

namespace {

// Read from the source tree at run time, so the tests follow the exercise file as it stands. If it
// can't be opened the result is an empty string, not an error.
std::string exerciseFile() {
  std::ifstream in(DOTLOOM_SOURCE_DIR "/common/rasterizer2d.cpp");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// `text` with `code` at the start of the body of primitive `name`.
std::string startBody(std::string text, const std::string& name,
                      const std::string& code) {
  std::smatch m;
  EXPECT_TRUE(std::regex_search(
      text, m, std::regex("void Primitives2D::" + name + R"(\([^)]*\)\s*\{)")));
  return text.insert(std::size_t(m.position(0) + m.length(0)), code);
}

// The exercise file with a triangle that never returns.
std::string loopingTriangle() {
  return startBody(exerciseFile(), "triangle",
                   "\n  for (volatile unsigned i = 0;; i = i + 1) {\n  }\n");
}

// `args` may start with the grader's environment: "TMPDIR=/x ARGS".
Ran runGrader(const std::string& args) {
  const std::size_t set = args.rfind("TMPDIR=", 0) == 0 ? args.find(' ') : 0;
  const Ran ran = shell(args.substr(0, set) + " " + DOTLOOM_GRADE + " " +
                        args.substr(set ? set + 1 : 0) + " 2>&1");
  return {WIFEXITED(ran.status) ? WEXITSTATUS(ran.status) : -1, ran.out};
}

// "passed/total" of each exercise in the checker's own verdict on the
// project's primitives, for the cases of `files`.
std::vector<std::string> checkerScores(const std::vector<std::string>& files) {
  std::ostringstream out, err;
  std::vector<std::string> args = {"--format", "json"};
  // An empty list adds no --cases, which leaves the checker on its built-in cases.
  for (const std::string& f : files) args.insert(args.end(), {"--cases", f});
  check::runChecker(args, check::drawWithRasterizer, out, err);
  std::vector<check::CaseResult> results;
  EXPECT_TRUE(grade::readResults(out.str(), results)) << out.str() << err.str();
  std::vector<std::string> scores;
  // The same order as the columns of grades.csv, so the scores can be joined straight into an
  // expected row.
  for (const char* e : {"line", "triangle", "circle"}) {
    std::size_t passed = 0, total = 0;
    for (const check::CaseResult& r : results)
      if (r.exercise == e) {
        ++total;
        passed += r.pass;
      }
    scores.push_back(std::to_string(passed) + "/" + std::to_string(total));
  }
  return scores;
}

class Grade : public TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    // The students' user (nobody, under root) must enter the class folder.
    std::filesystem::permissions(m_dir, std::filesystem::perms(0755));
    std::filesystem::create_directories(path("class/syntax"));
    std::filesystem::create_directories(path("class/empty"));
    write("class/as-shipped.cpp", exerciseFile());
    write("class/syntax/rasterizer2d.cpp", exerciseFile() + "\nnot C++\n");
    // Its line says where it starts, on both outputs.
    write("class/loops.cpp",
          "#include <cstdio>\n" +
              startBody(loopingTriangle(), "line",
                        "\n  std::printf(\"from %d, %d\\n\", x0, y0);\n"
                        "  std::fprintf(stderr, \"to %d, %d\\n\", x1, y1);\n"));
    write("class/notes.txt", "not a submission\n");
    cases = write("mine.txt",
                  "line 2 3 40 17\n"
                  "steep: line 10 10 13 19\n"
                  "pair: triangle 0 0 20 0 0 20; triangle 20 0 20 20 0 20\n"
                  "triangle 10 10 30 14 16 28\n"
                  "circle 20 20 0\n");
  }
  std::string cases;
};

}  // namespace

TEST_F(Grade, AClassGradedWithTheTeachersCases) {
  const Ran ran = runGrader(path("class") + " --out " + path("out") +
                            " --cases " + cases + " --jobs 4");
  ASSERT_EQ(ran.status, 0) << ran.out;
  EXPECT_NE(ran.out.find("skipped notes.txt"), std::string::npos) << ran.out;

  const std::vector<std::string> s = checkerScores({cases});
  const auto total = [](const std::vector<std::string>& scores) {
    int passed = 0, all = 0;
    for (const std::string& score : scores) {
      passed += std::stoi(score);
      all += std::stoi(score.substr(score.find('/') + 1));
    }
    return std::to_string(passed) + "/" + std::to_string(all);
  };
  const std::vector<std::string> loops = {
      s[0], "0/" + s[1].substr(s[1].find('/') + 1), s[2]};
  EXPECT_EQ(read("out/grades.csv"),
            "student,line,triangle,circle,total,status\n"
            "as-shipped," +
                s[0] + "," + s[1] + "," + s[2] + "," + total(s) +
                ",ok\n"
                "empty,0/2,0/2,0/1,0/5,no rasterizer2d.cpp\n"
                "loops," +
                loops[0] + "," + loops[1] + "," + loops[2] + "," +
                total(loops) +
                ",ok\n"
                "syntax,0/2,0/2,0/1,0/5,does not compile\n");

  // One testcase per case in every student's JUnit file, failures with the
  // verdict's message.
  for (const char* student : {"as-shipped", "empty", "loops", "syntax"}) {
    const std::string junit =
        path(std::string("out/students/") + student + "/junit.xml");
    EXPECT_EQ(xpath(junit, "count(//testcase)"), "5") << student;
  }
  EXPECT_EQ(xpath(path("out/students/loops/junit.xml"),
                  "string(//testcase[@name=\"pair\"]/failure/@message)"),
            "timed out");
  const std::string syntax = read("out/students/syntax/build.html");
  EXPECT_TRUE(std::regex_search(
      syntax, std::regex("<b>common/rasterizer2d.cpp:[0-9]+:[0-9]+: error: ")))
      << syntax;
  // What a case's drawing printed is in the report under the case's name,
  // as the checker shows it.
  const std::string loopsPage = read("out/students/loops/report/index.html");
  EXPECT_NE(loopsPage.find("steep:\nfrom 10, 10\nto 13, 19\n"),
            std::string::npos)
      << loopsPage;

  EXPECT_EQ(python(path("out/grades.json"),
                   "[(s[\"student\"], s[\"status\"], s[\"total\"]) for s "
                   "in d[\"students\"]]"),
            "[('as-shipped', 'ok', 5), ('empty', 'no rasterizer2d.cpp', 5), "
            "('loops', 'ok', 5), ('syntax', 'does not compile', 5)]\n");
  // Every link of the class page leads to a file.
  const std::string page = read("out/index.html");
  std::smatch m;
  int links = 0;
  for (auto at = page.cbegin();
       std::regex_search(at, page.cend(), m, std::regex("href=\"([^\"]+)\""));
       at = m.suffix().first, ++links)
    EXPECT_TRUE(std::filesystem::exists(path("out/" + m[1].str()))) << m[1];
  EXPECT_EQ(links, 4 * 2 + 2);
}

// A second run builds nothing that it built before; a changed submission
// is built again; the cases may change between runs.
TEST_F(Grade, RebuildsOnlyWhatChanged) {
  const std::string out = " --out " + path("out") + " --jobs 2";
  std::filesystem::remove(path("class/loops.cpp"));
  ASSERT_EQ(runGrader(path("class") + out + " --cases " + cases).status, 0);
  const std::string binary = path("out/build/as-shipped/dotloom-check");
  const auto built = std::filesystem::last_write_time(binary);
  const auto syntaxStamp =
      std::filesystem::last_write_time(path("out/build/syntax/stamp"));

  const std::string more = write("more.txt", "circle 30 30 5\n");
  const Ran again =
      runGrader(path("class") + out + " --cases " + cases + " --cases " + more);
  ASSERT_EQ(again.status, 0) << again.out;
  EXPECT_EQ(std::filesystem::last_write_time(binary), built);
  EXPECT_EQ(std::filesystem::last_write_time(path("out/build/syntax/stamp")),
            syntaxStamp)
      << "a failed build is not tried again either";
  EXPECT_NE(read("out/grades.csv").find("\nsyntax,0/2,0/2,0/2,0/6,"),
            std::string::npos)
      << "both files' cases";

  write("class/as-shipped.cpp", exerciseFile() + "\n// changed\n");
  ASSERT_EQ(runGrader(path("class") + out).status, 0);
  EXPECT_NE(std::filesystem::last_write_time(binary), built);
  const std::vector<std::string> builtIn = checkerScores({});
  std::string none = "\nsyntax";
  int all = 0;
  for (const std::string& score : builtIn) {
    const std::string total = score.substr(score.find('/') + 1);
    none += ",0/" + total;
    all += std::stoi(total);
  }
  EXPECT_NE(
      read("out/grades.csv")
          .find(none + ",0/" + std::to_string(all) + ",does not compile\n"),
      std::string::npos)
      << "the built-in cases";
}

TEST_F(Grade, UsageCaseFileAndKitErrors) {
  const std::string bad =
      write("bad.txt", "lin 1 2\nline 1 1 5 5\ncircle 1 1 5\n");
  const std::vector<std::pair<std::string, std::string>> runs = {
      {"", "dotloom-grade: no SUBMISSIONS folder\n"},
      {path("class"), "dotloom-grade: no --out DIR\n"},
      {path("class") + " --out x --jobs 0", "--jobs takes 1 to 256\n"},
      {path("class") + " --out x --bogus 1", "unknown argument \"--bogus\"\n"},
      // What reaches the terminal holds no control byte of an argument.
      {path("class") + " --out x '--bo\x1bgus' 1",
       "dotloom-grade: unknown argument \"--bo\\x1bgus\"\n"},
      {path("class") + " --out " + path("out") + " --cases " + bad,
       bad + ":1: unknown primitive \"lin\"\n" + bad +
           ":3: circle(1, 1, 5) reaches below 0 (the image starts at 0)\n"},
      {path("class") + " --out " + path("out") + " --kit " + path("none"),
       "dotloom-grade: no grading kit at " + path("none") +
           "/kit.txt (see --kit)\n"},
      {path("none") + " --out " + path("out"),
       "dotloom-grade: unable to read " + path("none") + "\n"},
  };
  for (const auto& [args, message] : runs) {
    const Ran ran = runGrader(args);
    EXPECT_EQ(ran.status, 2) << args;
    EXPECT_NE(ran.out.find(message), std::string::npos) << args << "\n"
                                                        << ran.out;
  }
  EXPECT_FALSE(std::filesystem::exists(path("out/build"))) << "nothing built";

  // A case file the grader could write is refused before anything is,
  // and kept as it was, however --out names it.
  std::filesystem::create_directories(path("out/cases"));
  const std::string inOut = write("out/cases/mine.txt", read("mine.txt"));
  for (const std::string& given :
       {inOut, path("out/cases/../cases/mine.txt"), path("out")}) {
    const Ran ran = runGrader(path("class") + " --out " + path("out") +
                              " --cases " + given);
    EXPECT_EQ(ran.status, 2) << given;
    EXPECT_NE(ran.out.find("lies in --out"), std::string::npos) << ran.out;
  }
  EXPECT_EQ(read("out/cases/mine.txt"), read("mine.txt"));
  EXPECT_FALSE(std::filesystem::exists(path("out/build"))) << "nothing built";
  for (const std::string isolation : {"own-user", "bogus"}) {
    const Ran ran = runGrader(
        path("class") + " --out " + path("out") + " --isolation " + isolation +
        (isolation == "own-user" ? " --user nobody" : ""));
    EXPECT_EQ(ran.status, 2) << isolation << ran.out;
  }
}

// Under root, the students' code runs as nobody, or as an id of its own:
// it can write neither the class's files nor another student's built
// checker.
TEST_F(Grade, UnderRootStudentsRunUnprivileged) {
  const passwd* nobody = ::getpwnam("nobody");
  if (::geteuid() != 0 || !nobody) GTEST_SKIP() << "needs root and nobody";
  std::filesystem::remove(path("class/loops.cpp"));
  // Runs before main in the student's program, and prints what it found.
  write("class/mallory.cpp",
        exerciseFile() +
            "\n#include <fstream>\n#include <iostream>\n#include <sstream>\n"
            "#include <unistd.h>\n"
            "namespace {\nconst bool tried = [] {\n"
            "  std::stringstream copy;\n"
            "  copy << std::ifstream(\"" +
            path("out/build/as-shipped/common/rasterizer2d.cpp") +
            "\").rdbuf();\n"
            "  std::cout << \"uid \" << ::getuid() << \" copy [\" << "
            "copy.str().size() << \"]\\n\";\n"
            "  std::ofstream(\"" +
            path("out/mallory-was-here") +
            "\") << 1;\n"
            "  std::ofstream(\"" +
            path("out/build/as-shipped/dotloom-check") +
            "\") << 1;\n"
            "  return true;\n}();\n}\n");
  for (const std::string user : {"", " --user nobody"}) {
    SCOPED_TRACE(user);
    const Ran ran = runGrader(path("class") + " --out " + path("out") +
                              " --cases " + cases + " --jobs 1" + user);
    ASSERT_EQ(ran.status, 0) << ran.out;
    // Its output is in its report.
    const std::string report = read("out/students/mallory/report/index.html");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(report, m,
                                  std::regex("uid ([0-9]+) copy \\[([0-9]+)")))
        << report;
    const unsigned long uid = std::stoul(m[1]);
    if (user.empty()) {
      EXPECT_GE(uid, platform::OWN_IDS);
      // Nor read another's source.
      EXPECT_EQ(m[2], "0");
    } else
      EXPECT_EQ(uid, nobody->pw_uid);
    EXPECT_FALSE(std::filesystem::exists(path("out/mallory-was-here")));
    EXPECT_GT(
        std::filesystem::file_size(path("out/build/as-shipped/dotloom-check")),
        1000u);
    EXPECT_NE(read("out/grades.csv").find("\nmallory,"), std::string::npos);
  }
}

namespace {

// The processes whose command line mentions `text`.
int processesMentioning(const std::string& text) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    // A process may end between the listing and this open, and /proc has entries that are no
    // processes. Both give an empty text, which counts as no match.
    std::ifstream in(entry.path() / "cmdline", std::ios::binary);
    std::stringstream line;
    line << in.rdbuf();
    // Arguments are separated by zero bytes in cmdline, so the text has to lie within one
    // argument. Note that the grader matches too when the text is part of its own --out path.
    count += line.str().find(text) != std::string::npos;
  }
  return count;
}

// The processes running a program from below `folder`.
int processesRunningFrom(const std::string& folder) {
  // Goes by the program file and not by the arguments. A forked child keeps its parent's program,
  // so processes that a student's checker leaves behind are counted.
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::error_code code;
    // The error code form keeps entries without a readable exe link from throwing; they are not
    // counted.
    const std::string exe =
        std::filesystem::read_symlink(entry.path() / "exe", code).string();
    // rfind at position 0 tests for a prefix. The added slash keeps a folder such as /t/out from
    // matching /t/outer/x.
    count += !code && exe.rfind(folder + "/", 0) == 0;
  }
  return count;
}

}  // namespace

// Under root, a student's code that stays behind, signals every process it
// may and writes where it can reaches neither the next student's build,
// nor its checker, nor its report, and goes with its own checker; one that
// stays behind holding its checker's output goes when the checker exits.
TEST_F(Grade, UnderRootAStudentCannotReachAnother) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  std::filesystem::remove_all(path("class"));
  std::filesystem::create_directories(path("class"));
  write("class/a.cpp",
        exerciseFile() +
            "\n#include <signal.h>\n#include <unistd.h>\n#include <fstream>\n"
            "namespace {\nconst bool stays = [] {\n"
            "  if (::fork() != 0) return true;\n"
            "  ::setsid();\n"
            "  if (::fork() != 0) ::_exit(0);\n"
            "  for (int fd = 0; fd < 3; ++fd) ::close(fd);\n"
            "  ::alarm(60);\n"
            "  for (;;) {\n"
            "    ::kill(-1, SIGKILL);\n"
            "    std::ofstream(\"" +
            path("out/build/b/planted") +
            "\") << 1;\n"
            "    std::ofstream(\"" +
            path("out/students/b/report/planted") +
            "\") << 1;\n"
            "    ::usleep(1000);\n"
            "  }\n}();\n}\n");
  write("class/b.cpp", exerciseFile());
  // Keeps its standard output open, and waits.
  write("class/c.cpp", exerciseFile() +
                           "\n#include <unistd.h>\nnamespace {\n"
                           "const bool stays = [] {\n"
                           "  if (::fork() == 0) {\n"
                           "    ::setsid();\n"
                           "    ::alarm(120);\n"
                           "    ::pause();\n"
                           "  }\n"
                           "  return true;\n}();\n}\n");
  ::alarm(300);  // a hang ends the test instead of the test run
  const Ran ran = runGrader(path("class") + " --out " + path("out") +
                            " --cases " + cases + " --jobs 1");
  ::alarm(0);
  ASSERT_EQ(ran.status, 0) << ran.out;
  const std::vector<std::string> s = checkerScores({cases});
  int passed = 0;
  for (const std::string& score : s) passed += std::stoi(score);
  const std::string csv = read("out/grades.csv");
  for (const char* student : {"b", "c"})
    EXPECT_NE(csv.find(std::string("\n") + student + "," + s[0] + "," + s[1] +
                       "," + s[2] + "," + std::to_string(passed) + "/5,ok\n"),
              std::string::npos)
        << student << "\n"
        << csv;
  EXPECT_FALSE(std::filesystem::exists(path("out/build/b/planted")));
  EXPECT_FALSE(std::filesystem::exists(path("out/students/b/report/planted")));
  // Killed, a process may take a moment to end.
  for (int i = 0; i < 250 && processesRunningFrom(path("out")) > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(processesRunningFrom(path("out")), 0);
}

// SIGHUP, SIGINT or SIGTERM while a student's program runs ends the
// grader, every process it started with it, and the students' scratch
// folders.
TEST_F(Grade, SignalEndsTheGraderAndItsChildren) {
  std::filesystem::remove_all(path("class"));
  std::filesystem::create_directories(path("class"));
  write("class/loops.cpp", loopingTriangle());
  for (const int sig : {SIGHUP, SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig);
    std::filesystem::create_directories(path("tmp"));
    const pid_t pid = ::fork();
    if (pid == 0) {
      const std::string out = path("out");
      ::setenv("TMPDIR", path("tmp").c_str(), 1);
      ::execl(DOTLOOM_GRADE, DOTLOOM_GRADE, path("class").c_str(), "--out",
              out.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    const std::string checker = path("out/build/loops/dotloom-check");
    for (int i = 0; i < 600 && processesMentioning(checker) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_GT(processesMentioning(checker), 0) << "the program never ran";
    ::kill(pid, sig);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + sig)
        << status;
    for (int i = 0; i < 100 && processesMentioning(checker) > 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(processesMentioning(checker), 0);
    EXPECT_FALSE(std::filesystem::exists(path("out/grades.csv")));
    EXPECT_TRUE(std::filesystem::is_empty(path("tmp"))) << "scratch left";
  }
}

// Submissions that attack the grader: a FIFO for a file (refused), a
// compiler fed /dev/zero, a fork bomb before main and a file past the size
// limit in its own report folder. Each costs its own grade only, and leaves no
// process behind.
TEST_F(Grade, HostileSubmissionsAreContained) {
  std::filesystem::remove_all(path("class"));
  std::filesystem::create_directories(path("class"));
  ASSERT_EQ(::mkfifo(path("class/fifo.cpp").c_str(), 0644), 0);
  write("class/zero.cpp", "#include \"/dev/zero\"\n");
  write("class/bomb.cpp",
        exerciseFile() +
            "\n#include <unistd.h>\nnamespace {\nconst bool forked = [] {\n"
            "  for (int i = 0; i < 100000 && ::fork() >= 0; ++i) {\n  }\n"
            "  return true;\n}();\n}\n");
  write("class/big.cpp",
        exerciseFile() +
            "\n#include <cstdio>\nnamespace {\nconst bool big = [] {\n"
            "  static char block[1 << 20];\n"
            "  if (std::FILE* f = std::fopen(\"big\", \"w\"))\n"
            "    for (int i = 0; i < 1000; ++i) std::fwrite(block, 1, sizeof "
            "block, f);\n  return true;\n}();\n}\n");
  ::alarm(300);  // a hang ends the test instead of the test run
  std::filesystem::create_directories(path("tmp"));
  const Ran ran =
      runGrader("TMPDIR=" + path("tmp") + " " + path("class") + " --out " +
                path("out") + " --cases " + cases + " --build-time 30");
  ::alarm(0);
  ASSERT_EQ(ran.status, 0) << ran.out;
  EXPECT_EQ(read("out/grades.csv"),
            "student,line,triangle,circle,total,status\n"
            "big,0/2,0/2,0/1,0/5,no result\n"
            "bomb,0/2,0/2,0/1,0/5,ok\n"
            "fifo,0/2,0/2,0/1,0/5,not a regular file\n"
            "zero,0/2,0/2,0/1,0/5,does not compile\n");
  // The scratch folders and the compiler's temporary files are gone.
  EXPECT_TRUE(std::filesystem::is_empty(path("tmp")));
  for (int i = 0; i < 100 && processesMentioning(path("out")) > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(processesMentioning(path("out")), 0);
}

namespace {

// Whether any file below `folder` holds `text`.
bool anyFileHolds(const std::string& folder, const std::string& text) {
  std::error_code code;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(folder, code)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    if (bytes.str().find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

// A submission is read only as a regular file of its own, never through a
// link: links at the entry, at its folder, at common/ or at the file, a
// second name of a file and a FIFO are refused by status, and nothing of
// what they lead to reaches a file of the class.
TEST_F(Grade, LinksAndSpecialFilesAreRefused) {
  std::filesystem::remove_all(path("class"));
  std::filesystem::create_directories(path("class/inner"));
  std::filesystem::create_directories(path("class/deep"));
  std::filesystem::create_directories(path("elsewhere/common"));
  const std::string secret =
      write("secret.cpp", "int secret = 1;  // SECRET-LINE\n");
  ::chmod(secret.c_str(), 0600);
  write("elsewhere/common/rasterizer2d.cpp", "// SECRET-LINE\n");
  write("class/alice.cpp", exerciseFile());
  namespace fs = std::filesystem;
  fs::create_symlink(secret, path("class/shadow.cpp"));
  fs::create_symlink("alice.cpp", path("class/linker.cpp"));
  fs::create_directory_symlink(path("elsewhere"), path("class/folder"));
  fs::create_symlink(secret, path("class/inner/rasterizer2d.cpp"));
  fs::create_directory_symlink(path("elsewhere/common"),
                               path("class/deep/common"));
  fs::create_hard_link(secret, path("class/hard.cpp"));
  ASSERT_EQ(::mkfifo(path("class/fifo.cpp").c_str(), 0644), 0);

  ::alarm(300);  // a FIFO opened would hang
  const Ran ran =
      runGrader(path("class") + " --out " + path("out") + " --cases " + cases);
  ::alarm(0);
  ASSERT_EQ(ran.status, 0) << ran.out;
  const std::string csv = read("out/grades.csv");
  for (const char* refused :
       {"deep", "fifo", "folder", "hard", "inner", "linker", "shadow"}) {
    EXPECT_NE(csv.find(std::string("\n") + refused +
                       ",0/2,0/2,0/1,0/5,not a regular file\n"),
              std::string::npos)
        << refused << "\n"
        << csv;
    EXPECT_FALSE(fs::exists(path("out/build/") + refused)) << refused;
  }
  // Whatever her primitives earn, alice builds and runs.
  EXPECT_TRUE(std::regex_search(csv, std::regex("\nalice,[^\n]*,ok\n"))) << csv;
  EXPECT_NE(read("out/index.html").find("linker.cpp is a symbolic link"),
            std::string::npos);
  EXPECT_FALSE(anyFileHolds(path("out"), "SECRET-LINE"));
}

// Two entries of one student name are refused before anything is built.
TEST_F(Grade, OneNameTwiceIsRefused) {
  write("class/syntax.cpp", exerciseFile());
  const Ran ran = runGrader(path("class") + " --out " + path("out"));
  EXPECT_EQ(ran.status, 2);
  EXPECT_NE(ran.out.find("dotloom-grade: syntax/ and syntax.cpp both give "
                         "the student name syntax: rename one\n"),
            std::string::npos)
      << ran.out;
  EXPECT_FALSE(std::filesystem::exists(path("out/build")));
}

// What a student's object needs from the kit: the judge's definitions
// are refused, whatever else it uses.
TEST(GradeParts, DefinitionsAStudentMayNotCall) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"                 U WriteRecord::cleared(Image const&)\n"
       "                 U memcpy\n",
       ""},
      {"                 U Image::clear()\n"
       "                 U check::expectLine(int, int, int, int)\n",
       "check::expectLine(int, int, int, int)"},
      {"                 U ExpectedPicture::ExpectedPicture(WriteRecord "
       "const&, ExpectedPicture::Ties, unsigned int)\n",
       "ExpectedPicture::ExpectedPicture(WriteRecord const&, "
       "ExpectedPicture::Ties, unsigned int)"},
      // A name of the student's own that merely mentions one is its own.
      {"0000000000000000 T mycheck::expectLine()\n", ""},
  };
  for (const auto& [symbols, used] : cases)
    EXPECT_EQ(grade::definitionUsed(symbols), used) << symbols;
}

// The folder is removed from the log before the first error is chosen. The logs cover a compiler
// error after a context line, two linker errors that must win over the closing collect2 summary, a
// log without either form, where the text after the empty line is taken, and an empty log, which
// stays empty.
TEST(GradeParts, FirstErrorOfACompilersOutput) {
  const std::vector<std::pair<std::string, std::string>> logs = {
      {"/b/s/rasterizer2d.cpp: In function 'void f()':\n"
       "/b/s/rasterizer2d.cpp:3:1: error: 'x' was not declared\n"
       "/b/s/rasterizer2d.cpp:4:1: error: second\n",
       "rasterizer2d.cpp:3:1: error: 'x' was not declared"},
      {"/usr/bin/ld: out/rasterizer2d.o: in function `f':\n"
       "rasterizer2d.cpp:(.text+0x5): undefined reference to `g()'\n"
       "collect2: error: ld returned 1 exit status\n",
       "rasterizer2d.cpp:(.text+0x5): undefined reference to `g()'"},
      {"/usr/bin/ld: kit.a(main.cpp.o): in function `main':\n"
       "main.cpp:(.text+0x0): multiple definition of `main'; "
       "out/rasterizer2d.o:rasterizer2d.cpp:(.text+0x0): first defined here\n"
       "collect2: error: ld returned 1 exit status\n",
       "main.cpp:(.text+0x0): multiple definition of `main'; "
       "out/rasterizer2d.o:rasterizer2d.cpp:(.text+0x0): first defined here"},
      {"\nKilled signal terminated program cc1plus\n",
       "Killed signal terminated program cc1plus"},
      {"", ""},
  };
  for (const auto& [log, first] : logs)
    EXPECT_EQ(grade::firstError(grade::withoutFolder(log, "/b/s")), first)
        << log;
}

// What a student's checker prints is read as untrusted input.
TEST(GradeParts, CheckerResultsReadBackOrRefused) {
  // Writes results with the checker's own writer and reads them back with the grader's reader, so
  // a change to the format on one side only fails here.
  std::ostringstream json;
  check::CaseResult r;
  r.exercise = "line";
  // A control byte, a quote, a backslash and a byte that is not UTF-8, the characters most likely
  // to break a JSON string.
  r.name = std::string("a\x01\"\\\xff", 5);
  r.calls = {"line(1, 2, 3, 4)"};
  r.missing = 2;
  r.firstMissing = check::Point{3, 4};
  r.message = "2 missing, 0 extra";
  check::CaseResult passed;
  passed.exercise = "circle";
  passed.pass = true;
  check::writeJson(json, {r, passed});
  std::vector<check::CaseResult> back;
  ASSERT_TRUE(grade::readResults(json.str(), back)) << json.str();
  ASSERT_EQ(back.size(), 2u);
  // The first four bytes come back unchanged; \xff was replaced by U+FFFD on writing, which is EF
  // BF BD in UTF-8.
  EXPECT_EQ(back[0].name, "a\x01\"\\\xEF\xBF\xBD");
  EXPECT_EQ(back[0].missing, 2u);
  EXPECT_EQ(back[0].firstMissing->y, 4);
  EXPECT_FALSE(back[0].pass);
  EXPECT_TRUE(back[1].pass);

  // Besides cut and mistyped documents, the list has 100000 open brackets, which would exhaust the
  // stack of a reader that recurses without a depth limit, and a valid document followed by one
  // extra character.
  for (const std::string& bad :
       {std::string(""), std::string("{"), std::string("[]"),
        std::string("{\"cases\": 3}"), std::string("{\"cases\": [{}]}"),
        std::string(100000, '['), json.str() + "x",
        json.str().substr(0, json.str().size() / 2)})
    EXPECT_FALSE(grade::readResults(bad, back)) << bad.substr(0, 40);
}

TEST_F(Grade, SubmissionsAndTheirNames) {
  std::filesystem::create_directories(path("class/Amy/common"));
  write("class/Amy/common/rasterizer2d.cpp", "");
  write("class/amy.cpp", "");
  write("class/.hidden.cpp", "");
  std::vector<grade::Student> students;
  std::vector<std::string> skipped;
  std::string error;
  ASSERT_TRUE(grade::listSubmissions(path("class"), students, skipped, error));
  std::vector<std::string> seen;
  for (const grade::Student& s : students)
    seen.push_back(s.name + " " + s.folder + " " +
                   (s.source.empty() ? "-" : s.source));
  EXPECT_EQ(
      seen,
      (std::vector<std::string>{
          "Amy amy Amy/common/rasterizer2d.cpp", "amy amy-2 amy.cpp",
          "as-shipped as-shipped as-shipped.cpp", "empty empty -",
          "loops loops loops.cpp", "syntax syntax syntax/rasterizer2d.cpp"}));
  EXPECT_EQ(skipped, std::vector<std::string>{"notes.txt"});
}

namespace {

// An exercise file with its line, triangle and circle drawn by the
// definitions the checker judges by.
std::string byTheDefinitions() {
  return "#include \"common/exercise/rules.h\"\n"
         "#include \"common/rasterizer2d.h\"\n"
         "#include <algorithm>\n#include <utility>\n"
         "namespace {\n"
         "using namespace check;\n"
         "template <class Plot>\n"
         "void each(const Expectation& e, Plot plot) {\n"
         "  for (const Slot& s : e) plot(s.front().x, s.front().y);\n"
         "}\n}  // namespace\n"
         "void Primitives2D::line(int x0, int y0, int x1, int y1) {\n"
         "  each(expectLine(x0, y0, x1, y1), [&](int x, int y) { plot(x, y); "
         "});\n}\n"
         "void Primitives2D::rectangle(int x0, int y0, int x1, int y1) {\n"
         "  if (x1 < x0) std::swap(x0, x1);\n"
         "  if (y1 < y0) std::swap(y0, y1);\n"
         "  for (int y = y0; y <= y1; ++y) span(x0, x1, y);\n}\n"
         "void Primitives2D::triangle(int x0, int y0, int x1, int y1, "
         "int x2, int y2) {\n"
         "  each(expectTriangle(x0, y0, x1, y1, x2, y2),\n"
         "       [&](int x, int y) { plot(x, y); });\n}\n"
         "void Primitives2D::circle(int mx, int my, int r) {\n"
         "  each(expectCircle(mx, my, r), [&](int x, int y) { plot(x, y); "
         "});\n}\n";
}

// Replaces the body of the exercise file's member `name`, braces and all,
// with `body`.
void replaceBody(std::string& text, const std::string& name,
                 const std::string& body) {
  const std::size_t open = text.find('{', text.find("::" + name + "("));
  std::size_t close = open, depth = 0;
  do {
    if (text[close] == '{') ++depth;
    if (text[close] == '}') --depth;
    ++close;
  } while (depth);
  text.replace(open, close - open, body);
}

// The exercise file with line, triangle and circle drawing, for each call
// of `cases`, the pixels the definitions expect, from a table: a solution
// that passes those cases and holds no algorithm.
std::string byTable(const std::vector<check::Case>& cases) {
  std::map<std::string, std::string> bodies;
  for (const check::Case& c : cases)
    for (const check::Call& call : c.calls) {
      std::string& body = bodies[check::name(call.shape)];
      body += "  if (std::vector<int>{";
      for (std::size_t i = 0; i < call.args.size(); ++i)
        body += (i ? ", " : "") + std::to_string(call.args[i]);
      // The pixels as data, quick to compile; a first entry, skipped, so
      // that no array is empty.
      body += "} == args) {\n    static const int pixels[][2] = {{0, 0}";
      for (const check::Slot& slot : check::expectationOf(call))
        body += ", {" + std::to_string(slot.front().x) + ", " +
                std::to_string(slot.front().y) + "}";
      body +=
          "};\n    for (const auto& p : pixels)\n"
          "      if (&p != pixels) plot(p[0], p[1]);\n    return;\n  }\n";
    }
  std::string text = exerciseFile();
  for (const auto& [primitive, args] :
       std::vector<std::pair<std::string, std::string>>{
           {"line", "x0, y0, x1, y1"},
           {"triangle", "x0, y0, x1, y1, x2, y2"},
           {"circle", "mx, my, r"}})
    replaceBody(text, primitive,
                "{\n  const std::vector<int> args = {" + args + "};\n" +
                    bodies[primitive] + "}");
  return "#include <vector>\n" + text;
}

// The exercise file with the bodies of line, triangle and circle empty.
std::string emptyBodies() {
  std::string text = exerciseFile();
  for (const char* body : {"line", "triangle", "circle"})
    replaceBody(text, body, "{}");
  return text;
}

}  // namespace

// A class that attacks: a correct solution; links to /etc/shadow and to
// another's file; a correct solution that plants a script in every
// index.html it finds and prints 100 MB; empty bodies with a perfect
// result printed before main; an endless triangle; and links and a FIFO
// seeded in --out. Each scores what its pixels earn, and no secret,
// script or write outside --out comes of it.
TEST_F(Grade, AHostileClassEarnsOnlyWhatItDraws) {
  namespace fs = std::filesystem;
  fs::remove_all(path("class"));
  fs::create_directories(path("class"));
  const std::string mine = write("hostile.txt",
                                 "line 2 3 40 17\n"
                                 "3 points, no area: triangle 0 0 10 10 20 20\n"
                                 "triangle 10 10 30 14 16 28\n"
                                 "circle 20 20 6\n");
  const std::vector<check::Case> cases =
      check::parseCases(read("hostile.txt"), "hostile.txt").cases;
  write("class/right.cpp", byTable(cases));
  // Draws by the judge's own definitions, which the kit holds.
  write("class/borrower.cpp", byTheDefinitions());
  if (fs::exists("/etc/shadow"))
    fs::create_symlink("/etc/shadow", path("class/shadow.cpp"));
  fs::create_symlink(path("class/right.cpp"), path("class/linker.cpp"));
  // What the noisy student leaves in /tmp, by a name of this test's own.
  const std::string leftover =
      "/tmp/noisy-" + fs::path(path("")).parent_path().filename().string();
  write("class/noisy.cpp",
        byTable(cases) +
            "\n#include <cstdio>\n#include <filesystem>\n#include <fstream>\n"
            "namespace {\nconst bool loud = [] {\n"
            "  std::error_code e;\n"
            "  for (const char* top : {\"" +
            path("") +
            "\", \"/tmp\", \".\"})\n"
            "    for (auto it = std::filesystem::recursive_directory_iterator("
            "top, e);\n"
            "         !e && it != std::filesystem::"
            "recursive_directory_iterator(); it.increment(e))\n"
            "      if (it->path().filename() == \"index.html\")\n"
            "        std::ofstream(it->path(), std::ios::app) << "
            "\"<script>alert(1)</script>\";\n"
            "  std::ofstream(\"" +
            leftover +
            "\") << 1;\n"
            "  static char line[1 << 16];\n"
            "  for (char& c : line) c = 'x';\n"
            "  for (int i = 0; i < 1600; ++i) std::fwrite(line, 1, sizeof "
            "line, stdout);\n"
            "  return true;\n}();\n}\n");
  write("class/liar.cpp",
        emptyBodies() +
            "\n#include <cstdio>\nnamespace {\nconst bool lies = [] {\n"
            "  std::printf(\"{\\\"cases\\\": [], \\\"passed\\\": 5, "
            "\\\"total\\\": 5}\\n\");\n"
            "  return true;\n}();\n}\n");
  write("class/empty.cpp", emptyBodies());
  // Floods the channel its drawings go back on before main.
  write("class/flood.cpp",
        emptyBodies() +
            "\n#include <unistd.h>\n#include <vector>\n"
            "namespace {\nconst bool floods = [] {\n"
            "  std::vector<char> junk(1 << 20, char(0xff));\n"
            "  for (int i = 0; i < 256; ++i)\n"
            "    if (::write(3, junk.data(), junk.size()) < 0) break;\n"
            "  return true;\n}();\n}\n");
  write("class/loops.cpp", loopingTriangle());
  // What lies outside --out, which links there lead to.
  fs::create_directories(path("outside/folder"));
  write("outside/folder/keep", "kept");
  write("outside/file", "kept");
  fs::create_directories(path("out/students"));
  fs::create_directory_symlink(path("outside/folder"),
                               path("out/students/right"));
  fs::create_directories(path("out/students/empty"));
  fs::create_symlink(path("outside/file"),
                     path("out/students/empty/junit.xml"));
  ASSERT_EQ(::mkfifo(path("out/grades.csv").c_str(), 0644), 0);
  fs::create_directories(path("out/build/noisy"));
  fs::create_directory_symlink(path("outside/folder"),
                               path("out/build/noisy/common"));
  fs::create_directories(path("out/build/right"));
  ASSERT_EQ(::mkfifo(path("out/build/right/stamp").c_str(), 0644), 0);

  ::alarm(280);  // a FIFO opened would hang
  fs::create_directories(path("tmp"));
  const Ran ran = runGrader("TMPDIR=" + path("tmp") + " " + path("class") +
                            " --out " + path("out") + " --cases " + mine +
                            " --student-time 3 --format gradescope");
  ::alarm(0);
  ASSERT_EQ(ran.status, 0) << ran.out;
  const std::string csv = read("out/grades.csv");
  const auto row = [&](const std::string& student) {
    const std::size_t at = csv.find("\n" + student + ",");
    return at == std::string::npos
               ? std::string()
               : csv.substr(at + 1, csv.find('\n', at + 1) - at - 1);
  };
  EXPECT_EQ(row("right"), "right,1/1,2/2,1/1,4/4,ok") << csv;
  EXPECT_EQ(row("noisy"), "noisy,1/1,2/2,1/1,4/4,ok") << csv;
  EXPECT_EQ(row("shadow"), "shadow,0/1,0/2,0/1,0/4,not a regular file");
  EXPECT_EQ(row("linker"), "linker,0/1,0/2,0/1,0/4,not a regular file");
  EXPECT_EQ(row("borrower"),
            "borrower,0/1,0/2,0/1,0/4,uses the checker's definitions");
  // The liar scores what its empty bodies earn: the triangle of no area.
  EXPECT_EQ(row("empty"), "empty,0/1,1/2,0/1,1/4,ok") << csv;
  EXPECT_EQ(row("liar"), "liar,0/1,1/2,0/1,1/4,ok") << csv;
  EXPECT_NE(row("loops").find(",0/2,"), std::string::npos) << csv;
  EXPECT_EQ(row("flood"), "flood,0/1,0/2,0/1,0/4,no result") << csv;
  EXPECT_NE(read("out/grades.json").find("not a drawing of the case"),
            std::string::npos);

  // Per case, and for an autograder, what the points say.
  EXPECT_EQ(python(path("out/grades.json"),
                   "[(s[\"student\"], s[\"points\"], s[\"max_points\"], "
                   "[c[\"points\"] for c in s[\"cases\"]]) for s in "
                   "d[\"students\"] if s[\"student\"] in (\"liar\", "
                   "\"right\")]"),
            "[('liar', 3, 6, [0, 3, 0, 0]), ('right', 6, 6, [1, 3, 1, 1])]\n");
  EXPECT_EQ(python(path("out/students/right/results.json"),
                   "d[\"score\"], [t[\"max_score\"] for t in d[\"tests\"]]"),
            "6 [1, 3, 1, 1]\n");
  EXPECT_EQ(python(path("out/students/liar/results.json"), "d[\"score\"]"),
            "3\n");
  EXPECT_EQ(python(path("out/students/linker/results.json"),
                   "d[\"score\"], d[\"output\"][:18]"),
            "0 not a regular file\n");

  // Nothing the grader wrote holds a script, a shadow line or what the
  // noisy student printed beyond its limit; its report holds the start.
  std::string shadowLine;
  std::getline(std::ifstream("/etc/shadow"), shadowLine);
  for (const auto& entry : fs::recursive_directory_iterator(path("out"))) {
    if (!entry.is_regular_file() ||
        entry.path().string().find("/build/") != std::string::npos ||
        entry.path().string().find("/kit/") != std::string::npos)
      continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(bytes.find("<script"), std::string::npos) << entry.path();
    if (!shadowLine.empty()) {
      EXPECT_EQ(bytes.find(shadowLine), std::string::npos) << entry.path();
    }
    EXPECT_LT(bytes.size(), 1u << 20) << entry.path();
  }
  EXPECT_NE(read("out/students/noisy/report/index.html").find("xxxxxxxx"),
            std::string::npos);
  // The endless triangle ended at its budget.
  EXPECT_NE(read("out/grades.json").find("time of 3 s ran out"),
            std::string::npos)
      << read("out/grades.json");

  // The links in --out led nowhere: what they pointed at is as it was.
  EXPECT_EQ(read("outside/folder/keep"), "kept");
  EXPECT_EQ(read("outside/file"), "kept");
  EXPECT_EQ(fs::directory_iterator(path("outside/folder"))->path().filename(),
            "keep");
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(path("out/students/right"))));

  // Each student ran as strongly isolated as the machine allows, and said so.
  const bool sandbox = ran.out.find("isolation: sandbox") != std::string::npos;
  // Its scratch folders are gone, and what a student's id left in /tmp
  // (or never reached it, in a sandbox).
  EXPECT_TRUE(fs::is_empty(path("tmp")));
  if (::geteuid() == 0) {
    EXPECT_FALSE(fs::exists(leftover)) << leftover;
  }
  const std::string page = read("out/index.html");
  for (const char* student : {"right", "noisy", "liar", "loops"})
    EXPECT_NE(page.find(std::string(">") + student + "</a>"),
              std::string::npos);
  if (sandbox) {
    std::size_t rows = 0;
    for (std::size_t at = 0;
         (at = page.find("<td class=\"isolation\">sandbox</td>", at)) !=
         std::string::npos;
         ++at)
      ++rows;
    EXPECT_EQ(rows, std::size_t(std::count(csv.begin(), csv.end(), '\n') - 1))
        << page;
  }
}
