// The command line reaches the program as UTF-8 whatever the system's
// code page: names in three scripts, given to a child as a user types
// them.
#include "platform/arguments.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/platform/works.h"

#if defined(_WIN32)
#include <windows.h>

#include "platform/windows_text.h"
#else
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;
#endif

namespace {

namespace fs = std::filesystem;

// Starts this test program with `--write-arguments FILE` and `args`;
// its exit status.
int startSelf(const std::string& file, const std::vector<std::string>& args) {
#if defined(_WIN32)
  // As a shell passes them: UTF-16, quoted only where needed.
  std::wstring command = L"\"" + platform::toUtf16(selfProgram()) +
                         L"\" --write-arguments \"" + platform::toUtf16(file) +
                         L"\"";
  for (const std::string& arg : args) command += L" " + platform::toUtf16(arg);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0,
                        nullptr, nullptr, &startup, &process))
    return -1;
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  ::GetExitCodeProcess(process.hProcess, &status);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return int(status);
#else
  std::vector<std::string> all = {selfProgram(), "--write-arguments", file};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : all) argv.push_back(&arg[0]);
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
    return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

TEST(Arguments, ReachTheProgramAsUtf8) {
  const fs::path file = fs::temp_directory_path() / "dotloom-arguments.txt";
  fs::remove(file);
  // Latin, Han and Cyrillic: no ANSI code page holds all three.
  const std::vector<std::string> args = {
      "Z\xC3\xBCrich-\xE5\x9B\xBE.png", "--out", "bilder-\xC3\xBC",
      "\xD0\xBA\xD1\x80\xD1\x83\xD0\xB3.png"};
  ASSERT_EQ(startSelf(file.u8string(), args), 0);
  std::ifstream in(file, std::ios::binary);
  const std::string written(std::istreambuf_iterator<char>(in), {});
  std::string expected;
  for (const std::string& arg : args) expected += arg + "\n";
  EXPECT_EQ(written, expected);
  in.close();
  fs::remove(file);
}

}  // namespace
