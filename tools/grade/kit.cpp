#include "tools/grade/kit.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/grade/process.h"

namespace grade {

namespace {

std::string resolve(const std::string& folder, const std::string& path) {
  return path.empty() || path[0] == '/' ? path : folder + "/" + path;
}

bool isFile(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

bool readKit(const std::string& folder, Kit& kit, std::string& error) {
  const std::string file = folder + "/kit.txt";
  std::ifstream in(file);
  if (!in) {
    error = "no grading kit at " + file + " (see --kit)";
    return false;
  }
  kit = Kit{};
  kit.folder = folder;
  std::ostringstream identity;
  std::string line;
  while (std::getline(in, line)) {
    identity << line << "\n";
    if (line.empty() || line[0] == '#') continue;
    const std::size_t space = line.find(' ');
    const std::string key = line.substr(0, space);
    const std::string value =
        space == std::string::npos ? "" : line.substr(space + 1);
    if (key == "compiler")
      kit.compiler = value;
    else if (key == "compile")
      kit.compileFlags.push_back(value);
    else if (key == "link")
      kit.linkFlags.push_back(value);
    else if (key == "include")
      kit.include = resolve(folder, value);
    else if (key == "unit")
      kit.unit = resolve(folder, value);
    else if (key == "archive")
      kit.archive = resolve(folder, value);
    else if (key == "library")
      kit.libraries.push_back(resolve(folder, value));
    else if (key == "sanitized")
      kit.sanitized = value == "1";
  }
  if (kit.compiler.empty() || kit.include.empty() || !isFile(kit.unit) ||
      !isFile(kit.archive)) {
    error = file + ": no compiler, include, unit or archive";
    return false;
  }
  std::error_code code;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(folder, code)) {
    struct stat status;
    if (::stat(entry.path().c_str(), &status) == 0 && S_ISREG(status.st_mode))
      identity << entry.path().lexically_relative(folder).string() << " "
               << status.st_size << " " << status.st_mtim.tv_sec << "."
               << status.st_mtim.tv_nsec << "\n";
  }
  kit.identity = identity.str();
  return true;
}

bool copyKit(Kit& kit, const std::string& folder, std::string& error) {
  std::error_code code;
  std::filesystem::remove_all(folder, code);
  std::filesystem::copy(kit.folder, folder,
                        std::filesystem::copy_options::recursive, code);
  const std::string identity = kit.identity;
  if (code || !readKit(folder, kit, error)) {
    error = "unable to copy the kit to " + folder;
    return false;
  }
  kit.identity = identity;
  return true;
}

std::string defaultKitFolder() {
  const std::string self = selfPath();
  const std::string bin = self.substr(0, self.rfind('/'));
  const std::string installed =
      std::filesystem::path(bin + "/" DOTLOOM_GRADE_KIT_FROM_BIN)
          .lexically_normal()
          .string();
  if (isFile(installed + "/kit.txt")) return installed;
  return DOTLOOM_GRADE_BUILD_KIT;
}

}  // namespace grade
