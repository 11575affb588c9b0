#include "tools/grade/isolation.h"

#include <filesystem>

namespace grade {

namespace {

namespace fs = std::filesystem;

// The system as the sandbox shows it: /usr and /etc read-only, the other
// top folders as this system has them (links into /usr, or folders).
void addSystem(std::vector<std::string>& args) {
  for (const char* folder : {"/usr", "/etc"})
    args.insert(args.end(), {"--ro-bind", folder, folder});
  for (const char* top :
       {"/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32"}) {
    std::error_code code;
    const fs::file_status status = fs::symlink_status(top, code);
    if (fs::is_symlink(status))
      args.insert(args.end(),
                  {"--symlink", fs::read_symlink(top, code).string(), top});
    else if (fs::is_directory(status))
      args.insert(args.end(), {"--ro-bind", top, top});
  }
}

std::vector<std::string> sandboxArgs(const std::string& bwrap) {
  std::vector<std::string> args = {bwrap, "--unshare-all", "--die-with-parent",
                                   "--new-session"};
  addSystem(args);
  args.insert(args.end(), {"--dev", "/dev", "--proc", "/proc", "--tmpfs",
                           "/tmp", "--tmpfs", "/var/tmp"});
  return args;
}

}  // namespace

const char* isolationText(Isolation isolation) {
  switch (isolation) {
    case Isolation::sandbox:
      return "sandbox";
    case Isolation::ownUser:
      return "own user";
    default:
      return "shared user";
  }
}

bool isolationNamed(const std::string& text, Isolation& isolation) {
  for (const Isolation i :
       {Isolation::sandbox, Isolation::ownUser, Isolation::sharedUser}) {
    std::string hyphened = isolationText(i);
    for (char& c : hyphened)
      if (c == ' ') c = '-';
    if (text == isolationText(i) || text == hyphened) {
      isolation = i;
      return true;
    }
  }
  return false;
}

std::string findSandbox(const std::optional<platform::User>& user) {
  std::string bwrap;
  for (const char* path : {"/usr/bin/bwrap", "/usr/local/bin/bwrap"}) {
    std::error_code code;
    if (fs::is_regular_file(path, code)) {
      bwrap = path;
      break;
    }
  }
  if (bwrap.empty()) return "";
  // Installed is not enough: a system without user namespaces for this
  // user refuses to make one.
  std::vector<std::string> probe = sandboxArgs(bwrap);
  probe.push_back("true");
  platform::ChildLimits limits;
  limits.time = std::chrono::seconds(10);
  limits.processes = 16;
  const platform::ChildResult ran = platform::run(probe, "/", limits, user);
  return ran.end == platform::ChildResult::End::Exited && ran.status == 0
             ? bwrap
             : "";
}

std::vector<std::string> Scratch::wrap(
    const std::vector<std::string>& argv) const {
  if (bwrap.empty()) return argv;
  std::vector<std::string> args = sandboxArgs(bwrap);
  for (const std::string& path : visible)
    args.insert(args.end(), {"--ro-bind", path, path});
  args.insert(args.end(), {"--bind", folder, folder, "--chdir", folder, "--"});
  args.insert(args.end(), argv.begin(), argv.end());
  return args;
}

}  // namespace grade
