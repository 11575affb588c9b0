#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "platform/programs.h"

namespace platform {

namespace {

std::mutex groupsMutex;
std::set<pid_t> groups;        // process groups started and not yet reaped
std::vector<User> ownRunning;  // own users with a run going on

// Whether process `name` of /proc has ended and waits to be reaped.
bool zombie(const std::string& name) {
  std::ifstream in("/proc/" + name + "/stat");
  std::string line;
  std::getline(in, line);
  const std::size_t end = line.rfind(')');  // the command may hold one
  return end != std::string::npos && line.compare(end, 3, ") Z") == 0;
}

// The processes `uid` runs now, counted in /proc; the ended ones not yet
// reaped only when `ended`.
unsigned processesOf(unsigned uid, bool ended = true) {
  unsigned count = 0;
  DIR* proc = ::opendir("/proc");
  if (!proc) return 0;
  while (const dirent* entry = ::readdir(proc)) {
    const std::string name = entry->d_name;
    if (name.empty() ||
        name.find_first_not_of("0123456789") != std::string::npos)
      continue;
    struct stat status;
    if (::stat(("/proc/" + name).c_str(), &status) == 0 &&
        status.st_uid == uid && (ended || !zombie(name)))
      ++count;
  }
  ::closedir(proc);
  return count;
}

void setLimit(int resource, rlim_t value) {
  struct rlimit limit = {value, value};
  ::setrlimit(resource, &limit);
}

// In the child, between fork and exec: only calls that are safe there.
[[noreturn]] void startChild(char* const* argv, char* const* environment,
                             const char* folder, const ChildLimits& limits,
                             rlim_t processes, const std::optional<User>& user,
                             int in, int out, int err, int channel,
                             const std::string& failure) {
  ::setpgid(0, 0);
  ::dup2(in, STDIN_FILENO);
  ::dup2(out, STDOUT_FILENO);
  ::dup2(err, STDERR_FILENO);
  // dup2 leaves the descriptor open across exec, unless it is already the
  // one asked for.
  if (channel == CHANNEL)
    ::fcntl(channel, F_SETFD, 0);
  else if (channel >= 0)
    ::dup2(channel, CHANNEL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int sig : {SIGINT, SIGTERM, SIGPIPE, SIGXFSZ}) ::signal(sig, SIG_DFL);
  setLimit(RLIMIT_CORE, 0);
  // CPU time per process: a process that escapes the group still stops.
  setLimit(
      RLIMIT_CPU,
      limits.cpuTime
          ? rlim_t(limits.cpuTime->count())
          : rlim_t(
                std::chrono::ceil<std::chrono::seconds>(limits.time).count()) +
                1);
  if (limits.memory) setLimit(RLIMIT_AS, *limits.memory);
  if (limits.fileSize) setLimit(RLIMIT_FSIZE, *limits.fileSize);
  if (processes) setLimit(RLIMIT_NPROC, processes);
  const bool dropped =
      !user || (::setgroups(0, nullptr) == 0 && ::setgid(user->gid) == 0 &&
                ::setuid(user->uid) == 0);
  if (dropped && ::chdir(folder) == 0) {
    if (environment)
      ::execvpe(argv[0], argv, environment);
    else
      ::execvp(argv[0], argv);
  }
  if (::write(err, failure.data(), failure.size()) < 0) ::_exit(126);
  ::_exit(127);
}

// Kills every process of `user`, at once (a fork cannot slip through one
// kill(-1)), from a child that may signal only those: its effective id is
// the user's, its real and saved ones the killer's, which no process has,
// so none of the user's may signal it. Then waits until none runs.
void killAllOf(const User& user) {
  const unsigned uid = user.uid;
  const pid_t pid = ::fork();
  if (pid == 0) {
    const bool dropped = ::setgroups(0, nullptr) == 0 &&
                         ::setgid(user.gid) == 0 &&
                         ::setresuid(user.killer, uid, user.killer) == 0;
    ::_exit(dropped && ::kill(-1, SIGKILL) == 0 ? 0 : 1);
  }
  if (pid < 0) return;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Killed, a process still ends its system call first.
  for (int i = 0; i < 5000 && processesOf(uid, false) > 0; ++i) ::usleep(1000);
}

}  // namespace

std::vector<User> ownUsers(std::size_t count) {
  std::vector<User> users;
  if (::geteuid() != 0) return users;
  // Each process id has a block of ids of its own up to OWN_IDS_END, so
  // that graders running at the same time never share one.
  unsigned long long pidMax = 0;
  std::ifstream("/proc/sys/kernel/pid_max") >> pidMax;
  const unsigned long long block =
      std::min(65536ull, (OWN_IDS_END - OWN_IDS) / std::max(pidMax, 32768ull));
  const unsigned long long first = OWN_IDS + block * unsigned(::getpid());
  std::vector<unsigned> ids;
  for (unsigned long long id = first;
       ids.size() < 2 * count && id < first + block && id < OWN_IDS_END; ++id)
    if (!::getpwuid(uid_t(id)) && !::getgrgid(gid_t(id)))
      ids.push_back(unsigned(id));
  for (std::size_t i = 0; i + 1 < ids.size(); i += 2)
    users.push_back(User{ids[i], ids[i], "user " + std::to_string(ids[i]), true,
                         ids[i + 1]});
  if (users.size() < count) users.clear();
  // Ids a user namespace does not map cannot be taken.
  if (!users.empty() &&
      (!userCanRead(users.front(), "/") || !userCanRead(users.back(), "/")))
    users.clear();
  return users;
}

std::optional<User> unprivilegedUser(const std::string& name,
                                     std::string& error) {
  if (::geteuid() != 0) {
    if (!name.empty()) error = "--user needs the grader to run as root";
    return std::nullopt;
  }
  const std::string wanted = name.empty() ? "nobody" : name;
  const passwd* entry = ::getpwnam(wanted.c_str());
  if (!entry || entry->pw_uid == 0) {
    // Without a nobody the students run as root; a named user must exist.
    if (!name.empty()) error = "no such user \"" + name + "\" (or it is root)";
    return std::nullopt;
  }
  return User{unsigned(entry->pw_uid), unsigned(entry->pw_gid), wanted};
}

ChildResult run(const std::vector<std::string>& argv, const std::string& folder,
                const ChildLimits& limits, const std::optional<User>& user,
                const Exchange& exchange) {
  ChildResult ran;
  bool timedOut = false;
  std::vector<char*> args, environment;
  for (const std::string& a : argv)
    args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : exchange.environment)
    environment.push_back(const_cast<char*>(e.c_str()));
  environment.push_back(nullptr);
  const std::string failure = "unable to run " + argv.at(0) + "\n";
  // What an earlier grader killed on its way left of the user goes first.
  if (user && user->own) killAllOf(*user);
  const rlim_t processes =
      limits.processes
          ? processesOf(user ? user->uid : ::getuid()) + *limits.processes
          : 0;

  int out[2], err[2], channel[2] = {-1, -1};
  const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    ran.why = "no /dev/null";
    return ran;
  }
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ::close(in);
    ran.why = "no pipe";
    return ran;
  }
  if (::pipe2(err, O_CLOEXEC) != 0) {
    ran.why = "no pipe";
    ::close(in);
    ::close(out[0]);
    ::close(out[1]);
    return ran;
  }
  if (exchange.receive && ::pipe2(channel, O_CLOEXEC) != 0) {
    ran.why = "no pipe";
    for (const int fd : {in, out[0], out[1], err[0], err[1]}) ::close(fd);
    return ran;
  }
  pid_t pid;
  {
    // Registered before any signal can find it unregistered.
    std::lock_guard<std::mutex> lock(groupsMutex);
    pid = ::fork();
    if (pid == 0)
      startChild(args.data(),
                 exchange.environment.empty() ? nullptr : environment.data(),
                 folder.c_str(), limits, processes, user, in, out[1], err[1],
                 channel[1], failure);
    if (pid > 0) {
      ::setpgid(pid, pid);
      groups.insert(pid);
      if (user && user->own) ownRunning.push_back(*user);
    }
  }
  ::close(in);
  ::close(out[1]);
  ::close(err[1]);
  if (channel[1] >= 0) ::close(channel[1]);
  if (pid < 0) {
    ran.why = std::strerror(errno);
    ::close(out[0]);
    ::close(err[0]);
    if (channel[0] >= 0) ::close(channel[0]);
    return ran;
  }

  const auto deadline = std::chrono::steady_clock::now() + limits.time;
  const auto remaining = [&] {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return int(std::max<long long>(0, left.count()));
  };
  int status = 0;
  bool reaped = false;
  // An own user's program is over when it exits: what it left running goes
  // then, and with it any hold on the pipes.
  const bool own = user && user->own;
  pollfd fds[3] = {
      {out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {channel[0], POLLIN, 0}};
  bool refused = false;  // the receiver wants no more
  while (!refused && (fds[0].fd >= 0 || fds[1].fd >= 0 || fds[2].fd >= 0)) {
    const int ready = ::poll(
        fds, 3, own && !reaped ? std::min(remaining(), 50) : remaining());
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || (ready == 0 && remaining() == 0)) {
      timedOut = true;
      break;
    }
    if (own && !reaped && ::waitpid(pid, &status, WNOHANG) == pid) {
      reaped = true;
      ::kill(-pid, SIGKILL);
      killAllOf(*user);
    }
    for (pollfd& p : fds) {
      if (p.fd < 0 || p.revents == 0) continue;
      char buffer[65536];
      const ssize_t n = ::read(p.fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ::close(p.fd);
        p.fd = -1;
        continue;
      }
      if (p.fd == channel[0]) {
        refused = !exchange.receive(buffer, std::size_t(n));
        if (refused) break;
        continue;
      }
      std::string& into = p.fd == out[0] ? ran.output : ran.errors;
      const std::size_t cap =
          p.fd == out[0] ? limits.outputLimit : limits.errorLimit;
      into.append(buffer,
                  std::min(std::size_t(n), cap - std::min(cap, into.size())));
    }
  }
  for (const pollfd& p : fds)
    if (p.fd >= 0) ::close(p.fd);
  // Refused, the program ends now, its end told by the signal.
  if (refused && !reaped) ::kill(-pid, SIGKILL);

  while (!timedOut && !reaped) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) break;
    if (remaining() == 0)
      timedOut = true;
    else
      ::usleep(2000);
  }
  // Whatever the program left running in its group goes with it.
  ::kill(-pid, SIGKILL);
  if (timedOut)
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  // And whatever left the group, when the user is the program's alone
  // (done already if it was reaped above).
  if (own && !reaped) killAllOf(*user);
  {
    std::lock_guard<std::mutex> lock(groupsMutex);
    groups.erase(pid);
    if (own)
      ownRunning.erase(
          std::find_if(ownRunning.begin(), ownRunning.end(),
                       [&](const User& u) { return u.uid == user->uid; }));
  }
  if (timedOut) {
    ran.end = ChildResult::End::TimedOut;
  } else if (WIFSIGNALED(status)) {
    ran.end = ChildResult::End::Crashed;
    ran.why = "signal " + std::to_string(WTERMSIG(status));
  } else {
    ran.end = ChildResult::End::Exited;
    ran.status = WEXITSTATUS(status);
  }
  return ran;
}

namespace {

unsigned treeUid, treeGid;

int chownEntry(const char* path, const struct stat*, int, FTW*) {
  ::lchown(path, treeUid, treeGid);
  return 0;
}

}  // namespace

void chownTree(const std::string& path, unsigned uid, unsigned gid) {
  static std::mutex mutex;  // nftw's callback takes no argument of ours
  std::lock_guard<std::mutex> lock(mutex);
  treeUid = uid;
  treeGid = gid;
  ::nftw(path.c_str(), chownEntry, 16, FTW_PHYS);
  ::chmod(path.c_str(), 0700);
}

void shareWithGroup(const std::string& path, unsigned gid) {
  ::lchown(path.c_str(), ::geteuid(), gid);
  ::chmod(path.c_str(), 0750);
}

bool userCanRead(const User& user, const std::string& path) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const bool dropped = ::setgroups(0, nullptr) == 0 &&
                         ::setgid(user.gid) == 0 && ::setuid(user.uid) == 0;
    ::_exit(dropped && ::access(path.c_str(), R_OK) == 0 ? 0 : 1);
  }
  int status = 0;
  if (pid < 0) return false;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void reclaimTree(const std::string& path) {
  chownTree(path, ::geteuid(), ::getegid());
  ::chmod(path.c_str(), 0755);
}

void killProgramsOnSignals(std::function<void()> last) {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int sig : {SIGHUP, SIGINT, SIGTERM}) sigaddset(&signals, sig);
  ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::thread([signals, last] {
    int sig = 0;
    while (::sigwait(&signals, &sig) != 0) {
    }
    std::lock_guard<std::mutex> lock(groupsMutex);
    for (const pid_t group : groups) ::kill(-group, SIGKILL);
    for (const User& user : ownRunning) killAllOf(user);
    if (last) last();
    ::_exit(128 + sig);
  }).detach();
}

std::string selfPath() {
  char buffer[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return n > 0 ? std::string(buffer, std::size_t(n)) : "";
}

}  // namespace platform
