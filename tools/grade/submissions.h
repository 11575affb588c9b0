#pragma once

// A class's submissions: one entry per student in a folder, either a .cpp
// file (alice.cpp) or a folder (alice/) holding rasterizer2d.cpp, directly
// or in common/. The entry's name is the student's. Entries are looked at
// without following links: a link, a FIFO or a device is a student's
// entry that is refused when it is read (platform/file_open.h).

#include <string>
#include <vector>

namespace grade {

struct Student {
  std::string name;    // "alice", as the entry is named
  std::string entry;   // "alice.cpp", "alice"
  std::string source;  // "alice.cpp", "bob/common/rasterizer2d.cpp",
                       // below the class folder; "" when there is none
  std::string folder;  // a safe, unique folder name for its files
};

// The students in name order; hidden entries are left out, other files
// are reported in `skipped`. False with `error` set when the folder cannot
// be read, or when two entries give one name (ivan.cpp and ivan/).
bool listSubmissions(const std::string& folder, std::vector<Student>& students,
                     std::vector<std::string>& skipped, std::string& error);

}  // namespace grade
