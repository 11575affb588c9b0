#pragma once

// How a student's processes are kept from the grader, from other students
// and from the machine, from strongest to weakest:
//   sandbox      inside bubblewrap (bwrap): no network, the system
//                read-only, a private /tmp, /dev and process namespace,
//                nothing of the grader's folders but the kit, its own
//                build (read-only) and its scratch folder (writable); under
//                root also with an id of its own
//   own user     an id of its own for each student (the grader as root)
//   shared user  one user for all (--user, nobody, or the grader's own)

#include <optional>
#include <string>
#include <vector>

#include "platform/programs.h"

namespace grade {

enum class Isolation { sandbox, ownUser, sharedUser };
// "sandbox", "own user", "shared user".
const char* isolationText(Isolation isolation);
// The isolation of that text ("own-user" too); false for any other.
bool isolationNamed(const std::string& text, Isolation& isolation);

// The path of bwrap when it is installed and starts a sandbox for `user`
// (none: the caller's own), else "".
std::string findSandbox(const std::optional<platform::User>& user);

// Where one student's processes run: a scratch folder of its own, outside
// the class's folders, and their whole environment (HOME and TMPDIR are
// that folder). In a sandbox every program starts under bwrap, which shows
// it the system, `visible` read-only and the scratch folder writable.
struct Scratch {
  std::string folder;
  std::vector<std::string> environment;
  std::string bwrap;                 // "" without a sandbox
  std::vector<std::string> visible;  // folders and files, read-only
  // `argv` as it is started: inside the sandbox when there is one.
  std::vector<std::string> wrap(const std::vector<std::string>& argv) const;
};

}  // namespace grade
