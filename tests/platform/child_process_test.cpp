// Child processes on every system: what the child sends and prints comes
// back, and a child that loops, crashes, aborts or allocates without end
// ends as the limits say. Run natively and, built for Windows, under Wine.
#include "platform/child_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/file_write.h"
#include "tests/platform/works.h"

#if defined(_WIN32)
#include <windows.h>

#include <filesystem>
#include <fstream>
#endif

namespace {

using platform::ChildOutput;
using platform::ChildResult;
using platform::ChildWork;
using End = ChildResult::End;

int echo(const std::string& input, ChildOutput& out) {
  std::fprintf(stderr, "echoing %zu bytes\n", input.size());
  return out.write(input.data(), input.size()) ? 0 : 1;
}

int exitWith(const std::string& input, ChildOutput&) {
  return std::atoi(input.c_str());
}

int loop(const std::string&, ChildOutput&) {
  for (volatile unsigned i = 0;; i = i + 1) {
  }
}

// A real access through null, which UBSan would otherwise end first.
#if defined(__GNUC__)
__attribute__((no_sanitize("undefined")))
#endif
int dereferenceNull(
    const std::string&, ChildOutput&) {
  volatile int* volatile none = nullptr;
  *none = 1;  // NOLINT(clang-analyzer-core.NullDereference): the point
  return 0;
}

int abortWithMessage(const std::string&, ChildOutput&) {
  std::fprintf(stderr, "check failed: here\n");
  std::abort();
}

// Exits 42 once an allocation fails.
int allocateWithoutEnd(const std::string&, ChildOutput&) {
  static std::vector<void*> kept;
  for (;;) {
    void* block = std::malloc(std::size_t(1) << 24);
    if (!block) return 42;
    // Touched, so that it is memory, not only address space.
    std::memset(block, 1, std::size_t(1) << 24);
    kept.push_back(block);
  }
}

// Writes a file in the folder `input` names and ends before naming it,
// as a program killed half-way would: no destructor runs.
int abandonWrite(const std::string& input, ChildOutput&) {
  platform::PendingFile file(input);
  if (!file.ok() || !file.write(std::string(65536, 'x'))) return 1;
  std::_Exit(3);
}

// Far more than the parent keeps.
int flood(const std::string&, ChildOutput& out) {
  const std::string block(65536, 'x');
  for (int i = 0; i < 160; ++i)
    if (!out.write(block.data(), block.size())) return 1;
  return 0;
}

#if defined(__has_feature)
#define HAS_ADDRESS_SANITIZER __has_feature(address_sanitizer)
#else
#define HAS_ADDRESS_SANITIZER 0
#endif
// The sanitizer's shadow memory takes more address space than any limit
// that stops an allocation.
#if defined(__SANITIZE_ADDRESS__) || HAS_ADDRESS_SANITIZER
constexpr bool MEMORY_LIMITED = false;
#else
constexpr bool MEMORY_LIMITED = true;
#endif

#if defined(_WIN32)
// Says whether the handle whose number `input` holds is open in the child.
int probeHandle(const std::string& input, ChildOutput& out) {
  DWORD flags = 0;
  const HANDLE handle =
      reinterpret_cast<HANDLE>(std::uintptr_t(std::stoull(input)));
  const std::string answer =
      ::GetHandleInformation(handle, &flags) ? "open" : "closed";
  return out.write(answer.data(), answer.size()) ? 0 : 1;
}

// Writes its process id to the file that `input` names, then loops.
int recordAndLoop(const std::string& input, ChildOutput&) {
  std::ofstream(input) << ::GetCurrentProcessId() << std::endl;
  for (volatile unsigned i = 0;; i = i + 1) {
  }
}

// Starts recordAndLoop in this program again, as a plain process in the
// child's job, which holds the child's pipes; then waits.
int startLooping(const std::string& input, ChildOutput&) {
  wchar_t program[MAX_PATH];
  ::GetModuleFileNameW(nullptr, program, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(program) +
                         L"\" --dotloom-child \"record and loop\" 0";
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read = nullptr, write = nullptr;
  if (!::CreatePipe(&read, &write, &inherit, 0)) return 1;
  ::SetHandleInformation(write, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = read;
  startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(program, &command[0], nullptr, nullptr, TRUE, 0,
                        nullptr, nullptr, &startup, &process))
    return 1;
  DWORD written = 0;
  ::WriteFile(write, input.data(), DWORD(input.size()), &written, nullptr);
  ::CloseHandle(write);
  ::CloseHandle(read);
  ::WaitForSingleObject(process.hProcess, INFINITE);
  return 0;
}
#endif

#if defined(_WIN32)
const char* const SEGFAULT = "exception 0xC0000005";
const char* const ABORTED = "exception 0xC0000409";
#else
const char* const SEGFAULT = "signal 11";
const char* const ABORTED = "signal 6";
#endif

}  // namespace

const std::vector<ChildWork>& testWorks() {
  static const std::vector<ChildWork> works = {
    {"echo", echo},
    {"exit", exitWith},
    {"loop", loop},
    {"null", dereferenceNull},
    {"abort", abortWithMessage},
    {"allocate", allocateWithoutEnd},
    {"flood", flood},
    {"abandon write", abandonWrite},
#if defined(_WIN32)
    {"probe handle", probeHandle},
    {"record and loop", recordAndLoop},
    {"start looping", startLooping},
#endif
  };
  return works;
}

const ChildWork& testWork(const char* name) {
  for (const ChildWork& work : testWorks())
    if (work.name == name) return work;
  std::abort();
}

TEST(ChildProcess, EndsAsTheLimitsSay) {
  using std::chrono::milliseconds;
  struct Case {
    const char* work;
    std::string input;
    milliseconds time;
    End end;
    int status;
    std::string why, output;
    // Unchecked when null: a sanitizer may have its say.
    const char* errors;
  };
  // Starting a process under Wine takes a while: the times are generous
  // for the children that end by themselves.
  std::vector<Case> cases = {
      {"echo", std::string("a\0b", 3), milliseconds(20000), End::Exited, 0, "",
       std::string("a\0b", 3), "echoing 3 bytes\n"},
      {"exit", "7", milliseconds(20000), End::Exited, 7, "", "", ""},
      {"loop", "", milliseconds(500), End::TimedOut, 0, "", "", ""},
      {"null", "", milliseconds(20000), End::Crashed, 0, SEGFAULT, "", nullptr},
      {"abort", "", milliseconds(20000), End::Crashed, 0, ABORTED, "",
       "check failed: here\n"},
  };
  if (MEMORY_LIMITED)
    cases.push_back(
        {"allocate", "", milliseconds(20000), End::Exited, 42, "", "", ""});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.work);
    platform::ChildLimits limits;
    limits.time = c.time;
    if (c.work == std::string("allocate"))
      limits.memory = std::uint64_t(512) << 20;
    const ChildResult result =
        platform::runChild(testWork(c.work), c.input, limits);
#if defined(_WIN32) || defined(__APPLE__)
    // Where the system does not make the allocation fail (macOS; Wine
    // ignores the job's limit), the parent stops the child at it.
    if (c.work == std::string("allocate") && result.end == End::OutOfMemory)
      continue;
#endif
    EXPECT_EQ(int(result.end), int(c.end)) << result.why;
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.why, c.why);
    EXPECT_EQ(result.output, c.output);
    if (c.errors) {
      EXPECT_EQ(result.errors, c.errors);
    }
  }
}

// The parent reads all the child sends, so the child never waits on a full
// pipe, and keeps only what it was asked to.
TEST(ChildProcess, KeepsOnlyTheOutputLimit) {
  platform::ChildLimits limits;
  limits.time = std::chrono::milliseconds(20000);
  limits.outputLimit = 1000;
  const ChildResult result = platform::runChild(testWork("flood"), "", limits);
  EXPECT_EQ(int(result.end), int(End::Exited));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, std::string(1000, 'x'));
}

#if defined(_WIN32)
// A child that hangs before it reads its input (a static constructor that
// loops) still ends at the time limit, however much input waits for it.
TEST(ChildProcess, TimeLimitCoversTheInput) {
  ::SetEnvironmentVariableW(L"DOTLOOM_TEST_HANG_AT_START", L"1");
  platform::ChildLimits limits;
  limits.time = std::chrono::milliseconds(1000);
  const ChildResult result = platform::runChild(
      testWork("echo"), std::string(std::size_t(8) << 20, 'x'), limits);
  ::SetEnvironmentVariableW(L"DOTLOOM_TEST_HANG_AT_START", nullptr);
  EXPECT_EQ(int(result.end), int(End::TimedOut)) << result.why;
}

// The child inherits the handles it is given and no other that this
// program has made inheritable.
TEST(ChildProcess, InheritsOnlyItsOwnHandles) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE event = ::CreateEventW(&inherit, TRUE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  platform::ChildLimits limits;
  limits.time = std::chrono::milliseconds(20000);
  const ChildResult result = platform::runChild(
      testWork("probe handle"),
      std::to_string(reinterpret_cast<std::uintptr_t>(event)), limits);
  ::CloseHandle(event);
  EXPECT_EQ(int(result.end), int(End::Exited)) << result.why;
  EXPECT_EQ(result.output, "closed");
}

// The child's job holds what the child starts: at the time limit the
// grandchild ends too, and the pipes it holds do not hold up the parent.
TEST(ChildProcess, JobTakesTheGrandchildAlong) {
  const std::string file =
      (std::filesystem::temp_directory_path() / "dotloom-grandchild-pid")
          .u8string();
  std::filesystem::remove(file);
  platform::ChildLimits limits;
  limits.time = std::chrono::seconds(8);
  const ChildResult result =
      platform::runChild(testWork("start looping"), file, limits);
  EXPECT_EQ(int(result.end), int(End::TimedOut));
  DWORD pid = 0;
  std::ifstream(file) >> pid;
  ASSERT_NE(pid, 0u) << "the grandchild started";
  const HANDLE grandchild = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
  // No handle: it is gone already.
  if (grandchild) {
    EXPECT_EQ(::WaitForSingleObject(grandchild, 10000), WAIT_OBJECT_0);
    ::CloseHandle(grandchild);
  }
  std::filesystem::remove(file);
}
#endif
