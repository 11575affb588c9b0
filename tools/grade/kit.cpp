#include "tools/grade/kit.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/programs.h"

namespace grade {

namespace {

std::string resolve(const std::string& folder, const std::string& path) {
  // An empty path stays empty, so that readKit still sees the value as missing. With /kit as the
  // folder, "include" becomes /kit/include.
  return path.empty() || path[0] == '/' ? path : folder + "/" + path;
}

bool isFile(const std::string& path) {
  std::error_code code;
  return std::filesystem::is_regular_file(path, code);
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
    else if (key == "archive")
      kit.archive = resolve(folder, value);
    else if (key == "library")
      kit.libraries.push_back(resolve(folder, value));
    else if (key == "sanitized")
      kit.sanitized = value == "1";
  }
  if (kit.compiler.empty() || kit.include.empty() || !isFile(kit.archive)) {
    error = file + ": no compiler, include or archive";
    return false;
  }
  std::error_code code;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(folder, code)) {
    if (!entry.is_regular_file(code)) continue;
    identity << entry.path().lexically_relative(folder).string() << " "
             << entry.file_size(code) << " "
             << entry.last_write_time(code).time_since_epoch().count() << "\n";
  }
  kit.identity = identity.str();
  return true;
}

bool copyKit(Kit& kit, const std::string& folder, std::string& error) {
  std::error_code code;
  std::filesystem::remove_all(folder, code);
  std::filesystem::copy(kit.folder, folder,
                        std::filesystem::copy_options::recursive, code);
  // Saved first because readKit overwrites the kit. Copied files get new times, so with the copy's
  // own identity no earlier stamp would match and each run would build the students again.
  const std::string identity = kit.identity;
  if (code || !readKit(folder, kit, error)) {
    error = "unable to copy the kit to " + folder;
    return false;
  }
  kit.identity = identity;
  return true;
}

std::string defaultKitFolder() {
  const std::string self = platform::selfPath();
  // /opt/bin/dotloom-grade gives /opt/bin, and from that /opt/share/dotloom/grade unless a kit
  // lies beside the program. That last path is not tested here; readKit reports it when it holds
  // no kit.
  const std::string bin = self.substr(0, self.rfind('/'));
  // The build folder has the program and its kit side by side.
  if (isFile(bin + "/grade-kit/kit.txt")) return bin + "/grade-kit";
  return std::filesystem::path(bin + "/../share/dotloom/grade")
      .lexically_normal()
      .string();
}

}  // namespace grade
