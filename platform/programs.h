#pragma once

// Running other programs (a compiler, a program just built) with limits,
// in a process group of their own, as another user when the caller runs as
// root; killed as a group at the time limit or when the caller is
// interrupted. Unlike child_process.h, several may run at once, from
// several threads. Linux: programs_posix.cpp; elsewhere
// (programs_none.cpp) none can be started.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/child_limits.h"

namespace platform {

struct User {
  unsigned uid, gid;
  std::string name;
  // An id of no account's, this user's alone: run kills every process
  // under it when its program ends, from `killer`, an id of no process.
  bool own = false;
  unsigned killer = 0;
};
// The user that programs are to run as: `name` ("nobody" when empty) when
// the caller runs as root, none otherwise. `error` is set when a named
// user cannot be used.
std::optional<User> unprivilegedUser(const std::string& name,
                                     std::string& error);

// Under root, `count` users of ids that no account and no group has, in
// a block from OWN_IDS on that is the calling process's alone (gid = uid,
// two ids each), each for one student; none otherwise, or when the block
// holds too few (65536 ids; 255 where process ids go up to 4194304). The
// ids stay below 2^31, which user namespaces (a sandbox) can map.
constexpr unsigned OWN_IDS = 0x40000000, OWN_IDS_END = 0x7fff0000;
std::vector<User> ownUsers(std::size_t count);

// What a program gets besides its arguments, and what it may send back
// besides its standard output.
struct Exchange {
  // When not empty, the program's whole environment ("PATH=/usr/bin"),
  // instead of the caller's.
  std::vector<std::string> environment;
  // When set, a pipe the program writes as its file descriptor CHANNEL:
  // `receive` gets its bytes as they come, and returning false ends the
  // program there.
  std::function<bool(const char* bytes, std::size_t size)> receive;
};
constexpr int CHANNEL = 3;

// Runs `argv` in `folder`, with no core files, standard input empty,
// standard output and error kept up to the limits' outputLimit and
// errorLimit. limits.processes counts the processes it may start beyond
// those its user runs already; past limits.time the group is killed, and
// each process stops at that much processor time too unless
// limits.cpuTime says otherwise. When `user` is one's own, no process of
// it outlives the call.
ChildResult run(const std::vector<std::string>& argv, const std::string& folder,
                const ChildLimits& limits, const std::optional<User>& user,
                const Exchange& exchange = {});

// Gives `path` and everything below it to `uid`:`gid` (links themselves,
// never what they point to), `path` itself closed to everyone else (0700).
void chownTree(const std::string& path, unsigned uid, unsigned gid);

// Gives folder `path` to the caller's user and group `gid`, closed to
// everyone else (0750): its files are the group's to read.
void shareWithGroup(const std::string& path, unsigned gid);

// Whether `user` may read `path`, every folder on the way included.
bool userCanRead(const User& user, const std::string& path);

// Gives `path` and everything below it back to the caller's own user,
// `path` itself open to read (0755).
void reclaimTree(const std::string& path);

// Starts a thread that, on SIGHUP, SIGINT or SIGTERM, kills every group
// that run has started and not yet reaped, and every process of an own
// user's running, then calls `last` (what the caller must still tidy) and
// ends the program with 128 + the signal. Call once, before starting any
// other thread.
void killProgramsOnSignals(std::function<void()> last = {});

// The full path of the running program.
std::string selfPath();

}  // namespace platform
