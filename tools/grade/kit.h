#pragma once

// The grading kit: what turns one student's rasterizer2d.cpp into a
// dotloom-check of its own. It is a folder with kit.txt, which names the
// compiler and its flags, the folder of the project's headers (include/)
// and the prebuilt rest of the checker (an archive of every source of the
// project but the exercise file, with the checker's main), and the
// libraries it links. The build folder has one (grade-kit/), an install
// one in share/dotloom/grade/.

#include <string>
#include <vector>

namespace grade {

struct Kit {
  std::string folder;
  std::string compiler;
  std::vector<std::string> compileFlags, linkFlags;
  std::string include;  // the folder "common/rasterizer2d.h" is found in
  std::string archive;  // libdotloom_grade_kit.a
  std::vector<std::string> libraries;
  bool sanitized = false;  // built with sanitizers: no address-space limit
  // The name, size and time of every file of the kit, for the build
  // stamps.
  std::string identity;
};

// Reads FOLDER/kit.txt, whose lines are "KEY VALUE" ("compiler", "compile",
// "link", "include", "archive", "library", "sanitized"); relative
// paths are taken from FOLDER. False with `error` set when it is missing or
// bad.
bool readKit(const std::string& folder, Kit& kit, std::string& error);

// Copies the kit's folder to `folder` (replacing an earlier copy) and
// points `kit` at the copy, keeping its identity: for a user who may not
// read the original.
bool copyKit(Kit& kit, const std::string& folder, std::string& error);

// Where the kit is when none is named: grade-kit/ beside the program in a
// build folder, else share/dotloom/grade/ of the install the program is in
// (BIN/../share/dotloom/grade).
std::string defaultKitFolder();

}  // namespace grade
