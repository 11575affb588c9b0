#include "tools/grade/submissions.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "platform/file_open.h"
#include "tools/check/picture_files.h"
#include "tools/check/unique_names.h"

namespace grade {

namespace {

bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() > tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

bool listSubmissions(const std::string& folder, std::vector<Student>& students,
                     std::vector<std::string>& skipped, std::string& error) {
  std::error_code code;
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder, code)) {
    const std::string name = entry.path().filename().string();
    if (name[0] != '.') names.push_back(name);
  }
  if (code) {
    error = "unable to read " + folder;
    return false;
  }
  std::sort(names.begin(), names.end());

  students.clear();
  check::UniqueNames folders;
  std::map<std::string, std::string> entryOf;  // by student name
  for (const std::string& name : names) {
    using platform::Below;
    const Below kind = platform::lookBelow(folder, name);
    Student s;
    s.entry = name;
    if (kind == Below::folder) {
      s.name = name;
      for (const char* place :
           {"/rasterizer2d.cpp", "/common/rasterizer2d.cpp"})
        if (s.source.empty() &&
            platform::lookBelow(folder, name + place) != Below::missing)
          s.source = name + place;
    } else if (endsWith(name, ".cpp")) {
      s.name = name.substr(0, name.size() - 4);
      s.source = name;
    } else if (kind == Below::link) {
      // A folder through a link is refused like a file through one.
      s.name = name;
      s.source = name;
    } else {
      skipped.push_back(name);
      continue;
    }
    const auto [other, added] =
        entryOf.emplace(s.name, kind == Below::folder ? name + "/" : name);
    if (!added) {
      error = other->second + " and " +
              (kind == Below::folder ? name + "/" : name) +
              " both give the student name " + s.name + ": rename one";
      return false;
    }
    s.folder = folders.claim(check::safeStem(s.name));
    students.push_back(std::move(s));
  }
  return true;
}

}  // namespace grade
