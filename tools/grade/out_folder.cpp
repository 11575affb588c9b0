#include "tools/grade/out_folder.h"

#include <filesystem>

#include "platform/failure.h"
#include "platform/file_write.h"

namespace grade {

namespace fs = std::filesystem;

bool ownFolder(const std::string& out, const std::string& relative,
               std::string& error) {
  std::string path = out;
  std::size_t start = 0;
  while (start < relative.size()) {
    std::size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    path += "/" + relative.substr(start, end - start);
    start = end + 1;
    std::error_code code;
    const fs::file_status status = fs::symlink_status(path, code);
    if (status.type() == fs::file_type::directory) continue;
    // A link is removed as itself: remove never follows one.
    code.clear();
    if (fs::exists(status)) fs::remove(path, code);
    // Another of the grader's threads may make it meanwhile.
    if (!code) fs::create_directory(path, code);
    if (code ||
        fs::symlink_status(path, code).type() != fs::file_type::directory) {
      error = "unable to make the folder " + path;
      return false;
    }
  }
  return true;
}

bool freshFolder(const std::string& out, const std::string& relative,
                 std::string& error) {
  const std::size_t slash = relative.rfind('/');
  if (slash != std::string::npos &&
      !ownFolder(out, relative.substr(0, slash), error))
    return false;
  std::error_code code;
  // Its parents are real folders now, so this removes only what is below.
  fs::remove_all(out + "/" + relative, code);
  return ownFolder(out, relative, error);
}

bool ownFile(const std::string& out, const std::string& relative,
             const std::string& bytes, std::string& error) {
  const std::size_t slash = relative.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "" : relative.substr(0, slash);
  if (!folder.empty() && !ownFolder(out, folder, error)) return false;
  const std::string path = out + "/" + relative;
  platform::PendingFile file(out + "/" + (folder.empty() ? "" : folder + "/"),
                             0644);
  if (!file.ok() || !file.write(bytes) || !file.replace(path)) {
    error = "unable to write " + path + ": " + platform::lastFailure();
    return false;
  }
  return true;
}

}  // namespace grade
