/*
 * Turns a folder's entries into a list of students in two passes: it first gathers and sorts the
 * names, then sorts each into a student or a skipped entry by its type on disk. Every student gets
 * a folder name no other in the list has.
 */
#include "tools/grade/submissions.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "tools/check/picture_files.h"

namespace grade {

namespace {

// Both follow symbolic links; a FIFO or device is neither.
bool isFile(const std::string& path) {
  // With an error code, a path that cannot be examined counts as no file instead of throwing.
  std::error_code code;
  return std::filesystem::is_regular_file(path, code);
}

bool isFolder(const std::string& path) {
  std::error_code code;
  return std::filesystem::is_directory(path, code);
}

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
  // Directory order is unspecified; sorting also keeps the numbered suffixes below the same
  // between runs.
  std::sort(names.begin(), names.end());

  students.clear();
  std::set<std::string> folders;
  for (const std::string& name : names) {
    const std::string path = folder + "/" + name;
    Student s;
    if (isFolder(path)) {
      s.name = name;
      // The direct file wins over the one in common/; with neither, the student is still listed.
      for (const char* place :
           {"/rasterizer2d.cpp", "/common/rasterizer2d.cpp"})
        if (s.source.empty() && isFile(path + place)) s.source = path + place;
    } else if (endsWith(name, ".cpp") && isFile(path)) {
      s.name = name.substr(0, name.size() - 4);
      s.source = path;
    } else {
      skipped.push_back(name);
      continue;
    }
    const std::string stem = check::safeStem(s.name);
    s.folder = stem;
    // Entries alice and alice.cpp share a stem: the first gets "alice", the second "alice-2".
    for (int n = 2; !folders.insert(s.folder).second; ++n)
      s.folder = stem + "-" + std::to_string(n);
    students.push_back(std::move(s));
  }
  return true;
}

}  // namespace grade
