// windows.h first: the other Windows headers build on it.
// clang-format off
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <psapi.h>
// clang-format on

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>
#include <vector>

#include "platform/child_process.h"
#include "platform/failure.h"
#include "platform/windows_text.h"

namespace platform {
namespace {

// The child is this program again: "PROGRAM --dotloom-child NAME HANDLE",
// its input on standard input, its output through the inherited HANDLE.
const char CHILD_ARGUMENT[] = "--dotloom-child";

// The status abort() ends a child with, as the C runtime of Visual C++
// does: a crash like any other.
constexpr DWORD ABORTED = 0xC0000409;

// The job of the child that runs now, for the console's Ctrl+C handler.
std::atomic<HANDLE> g_job{nullptr};

BOOL WINAPI onConsoleEvent(DWORD) {
  const HANDLE job = g_job.load();
  if (job) ::TerminateJobObject(job, 1);
  // The next handler, in the end the default one, ends the program.
  return FALSE;
}

class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE handle) : m_handle(handle) {}
  ~Handle() { close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return m_handle; }
  HANDLE* out() { return &m_handle; }
  void close() {
    if (m_handle && m_handle != INVALID_HANDLE_VALUE) ::CloseHandle(m_handle);
    m_handle = nullptr;
  }

 private:
  HANDLE m_handle = nullptr;
};

// A pipe whose one end the child inherits.
bool makePipe(Handle& read, Handle& write, bool childReads) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  if (!::CreatePipe(read.out(), write.out(), &inherit, 0)) return false;
  return ::SetHandleInformation(childReads ? write.get() : read.get(),
                                HANDLE_FLAG_INHERIT, 0) != 0;
}

// One argument of a command line, quoted the way the C runtime splits it.
std::wstring quoted(const std::wstring& argument) {
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes double only before a quote.
    out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(2 * backslashes, L'\\');
  return out + L"\"";
}

// Reads `pipe` to its end, keeping at most `cap` bytes.
void readAll(HANDLE pipe, std::string& into, std::size_t cap) {
  char buffer[65536];
  DWORD n = 0;
  while (::ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) && n > 0)
    into.append(buffer,
                std::min<std::size_t>(n, cap - std::min(cap, into.size())));
}

// The memory the process has committed.
std::uint64_t memoryOf(HANDLE process) {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  return ::GetProcessMemoryInfo(process, &counters, sizeof counters)
             ? counters.PagefileUsage
             : 0;
}

std::string exceptionText(DWORD code) {
  char text[32];
  std::snprintf(text, sizeof text, "exception 0x%08lX",
                static_cast<unsigned long>(code));
  return text;
}

LONG WINAPI onUnhandledException(EXCEPTION_POINTERS* exception) {
  // The exception's code as the exit status, at once: no debugger, no
  // error dialog.
  std::fflush(stderr);
  ::TerminateProcess(::GetCurrentProcess(),
                     exception->ExceptionRecord->ExceptionCode);
  return EXCEPTION_EXECUTE_HANDLER;
}

void onAbort(int) {
  std::fflush(stderr);
  ::TerminateProcess(::GetCurrentProcess(), ABORTED);
}

}  // namespace

bool ChildOutput::write(const void* bytes, std::size_t size) {
  const char* next = static_cast<const char*>(bytes);
  while (size > 0) {
    const DWORD chunk = size > (1u << 30) ? DWORD(1u << 30) : DWORD(size);
    DWORD written = 0;
    if (!::WriteFile(reinterpret_cast<HANDLE>(m_channel), next, chunk, &written,
                     nullptr) ||
        written == 0)
      return false;
    next += written;
    size -= written;
  }
  return true;
}

ChildResult runChild(const ChildWork& work, const std::string& input,
                     const ChildLimits& limits) {
  ChildResult result;
  static const bool handlerSet =
      ::SetConsoleCtrlHandler(onConsoleEvent, TRUE) != 0;
  (void)handlerSet;

  // Closing the job's last handle kills what is in it, so nothing outlives
  // this program, however it ends.
  const Handle job(::CreateJobObjectW(nullptr, nullptr));
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION info{};
  DWORD& flags = info.BasicLimitInformation.LimitFlags;
  flags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE |
          JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
  if (limits.memory) {
    flags |= JOB_OBJECT_LIMIT_JOB_MEMORY;
    info.JobMemoryLimit = SIZE_T(*limits.memory);
  }
  if (limits.cpuTime) {
    flags |= JOB_OBJECT_LIMIT_JOB_TIME;
    info.BasicLimitInformation.PerJobUserTimeLimit.QuadPart =
        LONGLONG(limits.cpuTime->count()) * 10000000;
  }
  if (limits.processes) {
    flags |= JOB_OBJECT_LIMIT_ACTIVE_PROCESS;
    info.BasicLimitInformation.ActiveProcessLimit = 1 + *limits.processes;
  }
  if (!job.get() ||
      !::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation,
                                 &info, sizeof info)) {
    result.why = "no job object: " + systemMessage(::GetLastError());
    return result;
  }

  Handle inRead, inWrite, outRead, outWrite, printRead, printWrite, errRead,
      errWrite;
  if (!makePipe(inRead, inWrite, true) || !makePipe(outRead, outWrite, false) ||
      !makePipe(printRead, printWrite, false) ||
      !makePipe(errRead, errWrite, false)) {
    result.why = "no pipe: " + systemMessage(::GetLastError());
    return result;
  }
  wchar_t program[32768];
  const DWORD length = ::GetModuleFileNameW(
      nullptr, program, DWORD(sizeof program / sizeof program[0]));
  if (length == 0 || length >= sizeof program / sizeof program[0]) {
    result.why = "no program name: " + systemMessage(::GetLastError());
    return result;
  }
  std::wstring command =
      quoted(program) + L" " + toUtf16(CHILD_ARGUMENT) + L" " +
      quoted(toUtf16(work.name)) + L" " +
      std::to_wstring(reinterpret_cast<std::uintptr_t>(outWrite.get()));

  // The child inherits these handles and no others, whatever else this
  // program has made inheritable.
  HANDLE inherited[] = {inRead.get(), outWrite.get(), printWrite.get(),
                        errWrite.get()};
  const DWORD inheritedCount = 4;
  SIZE_T size = 0;
  ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<unsigned char> attributes(size);
  const auto list =
      reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
  if (!::InitializeProcThreadAttributeList(list, 1, 0, &size) ||
      !::UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                   inherited, inheritedCount * sizeof(HANDLE),
                                   nullptr, nullptr)) {
    result.why = "no handle list: " + systemMessage(::GetLastError());
    return result;
  }
  struct ListEnd {
    LPPROC_THREAD_ATTRIBUTE_LIST list;
    ~ListEnd() { ::DeleteProcThreadAttributeList(list); }
  } listEnd{list};

  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = inRead.get();
  startup.StartupInfo.hStdOutput = printWrite.get();
  startup.StartupInfo.hStdError = errWrite.get();
  startup.lpAttributeList = list;
  PROCESS_INFORMATION process{};
  // The parent's buffered output would otherwise come after the child's.
  std::cout.flush();
  std::fflush(nullptr);
  if (!::CreateProcessW(program, &command[0], nullptr, nullptr, TRUE,
                        CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT,
                        nullptr, nullptr, &startup.StartupInfo, &process)) {
    result.why = "cannot start " + toUtf8(program) + ": " +
                 systemMessage(::GetLastError());
    return result;
  }
  const Handle child(process.hProcess), thread(process.hThread);
  if (!::AssignProcessToJobObject(job.get(), child.get())) {
    ::TerminateProcess(child.get(), 1);
    result.why = "no job for the child: " + systemMessage(::GetLastError());
    return result;
  }
  g_job.store(job.get());
  ::ResumeThread(thread.get());
  inRead.close();
  outWrite.close();
  printWrite.close();
  errWrite.close();

  // The time limit starts before the input goes: a child that reads none
  // of it ends at the limit like any other.
  const auto deadline = std::chrono::steady_clock::now() + limits.time;
  std::thread outputs(readAll, outRead.get(), std::ref(result.output),
                      limits.outputLimit);
  std::thread errors(readAll, errRead.get(), std::ref(result.errors),
                     limits.errorLimit);
  std::thread printed(readAll, printRead.get(), std::ref(result.printed),
                      limits.printedLimit);
  // Ends when all is written or the child, killed, no longer reads.
  std::thread feed([&input, &inWrite] {
    ChildOutput(reinterpret_cast<std::intptr_t>(inWrite.get()))
        .write(input.data(), input.size());
    inWrite.close();
  });
  bool timedOut = false, outOfMemory = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    if (::WaitForSingleObject(child.get(),
                              DWORD(std::min<long long>(left.count(), 10))) !=
        WAIT_TIMEOUT)
      break;
    if (limits.memory && memoryOf(child.get()) > *limits.memory) {
      outOfMemory = true;
      break;
    }
  }
  // Whatever the child started goes with it; the pipes then end.
  ::TerminateJobObject(job.get(), 1);
  ::WaitForSingleObject(child.get(), INFINITE);
  g_job.store(nullptr);
  feed.join();
  outputs.join();
  errors.join();
  printed.join();

  DWORD status = 0;
  ::GetExitCodeProcess(child.get(), &status);
  if (timedOut) {
    result.end = ChildResult::End::TimedOut;
  } else if (outOfMemory) {
    result.end = ChildResult::End::OutOfMemory;
  } else if ((status & 0xF0000000) == 0xC0000000) {
    result.end = ChildResult::End::Crashed;
    result.why = exceptionText(status);
  } else {
    result.end = ChildResult::End::Exited;
    result.status = int(status);
  }
  return result;
}

void runChildIfAsked(const std::vector<std::string>& args,
                     const std::vector<ChildWork>& works) {
  if (args.size() != 4 || args[1] != CHILD_ARGUMENT) return;
  const ChildWork* work = nullptr;
  for (const ChildWork& w : works)
    if (w.name == args[2]) work = &w;
  if (!work) std::_Exit(126);

  // A crash ends the child with its exception code, an abort with
  // ABORTED: no dialog, no debugger.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  ::SetUnhandledExceptionFilter(onUnhandledException);
  std::signal(SIGABRT, onAbort);
#ifdef _MSC_VER
  _set_abort_behavior(0, _WRITE_ABORT_MSG | _CALL_REPORTFAULT);
#endif

  // What it prints goes to the parent as written, without carriage returns.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  std::string input;
  char buffer[65536];
  DWORD n = 0;
  while (::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &n,
                    nullptr) &&
         n > 0)
    input.append(buffer, n);
  ChildOutput out(std::intptr_t(std::strtoull(args[3].c_str(), nullptr, 10)));
  const int status = work->run(input, out);
  std::cout.flush();
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace platform
