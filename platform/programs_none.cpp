// Running other programs as another user with the limits of Linux is what
// the grader needs; elsewhere (Windows, macOS) nothing starts here, and the
// grader is not built there.
#include "platform/programs.h"

namespace platform {
namespace {

// The system this build is for, as its users call it.
#if defined(_WIN32)
const char SYSTEM[] = "Windows";
#elif defined(__APPLE__)
const char SYSTEM[] = "macOS";
#else
const char SYSTEM[] = "this system";
#endif

}  // namespace

std::optional<User> unprivilegedUser(const std::string& name,
                                     std::string& error) {
  if (!name.empty())
    error = std::string("--user is not available on ") + SYSTEM +
            ": only Linux runs programs as another user";
  return std::nullopt;
}

std::vector<User> ownUsers(std::size_t) { return {}; }

ChildResult run(const std::vector<std::string>&, const std::string&,
                const ChildLimits&, const std::optional<User>&,
                const Exchange&) {
  ChildResult result;
  result.why =
      std::string("programs are not started on ") + SYSTEM + ", only on Linux";
  return result;
}

void chownTree(const std::string&, unsigned, unsigned) {}

void shareWithGroup(const std::string&, unsigned) {}

bool userCanRead(const User&, const std::string&) { return false; }

void reclaimTree(const std::string&) {}

void killProgramsOnSignals(std::function<void()>) {}

std::string selfPath() { return ""; }

}  // namespace platform
