#include "tools/check/out_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <stdexcept>

#include "common/file_write.h"

namespace check {

void writeOutFile(const std::string& path, const std::string& bytes) {
  // Only an earlier file of the checker's is replaced. Should something
  // else take the name after this look, the rename still replaces only
  // the name itself: a link there is never followed, a FIFO never opened.
  const auto failed = [&](const std::string& why) {
    return std::runtime_error("unable to write " + path + why);
  };
  struct stat status;
  if (::lstat(path.c_str(), &status) == 0) {
    if (!S_ISREG(status.st_mode)) throw failed(": not a regular file");
  } else if (errno != ENOENT) {
    throw failed("");
  }
  filewrite::PendingFile file(path.substr(0, path.rfind('/') + 1));
  if (!file.write(bytes) || !file.replace(path)) throw failed("");
}

}  // namespace check
