#include "tools/check/out_files.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/failure.h"
#include "platform/file_write.h"

namespace check {

void writeOutFile(const std::string& path, const std::string& bytes) {
  // Only an earlier file of the checker's is replaced. Should something
  // else take the name after this look, the rename still replaces only
  // the name itself: a link there is never followed, a FIFO never opened.
  const auto failed = [&](const std::string& why) {
    return std::runtime_error("unable to write " + path + why);
  };
  std::error_code error;
  const auto type =
      std::filesystem::symlink_status(std::filesystem::u8path(path), error)
          .type();
  if (type != std::filesystem::file_type::not_found) {
    if (error) throw failed(": " + error.message());
    if (type != std::filesystem::file_type::regular)
      throw failed(": not a regular file");
  }
  platform::PendingFile file(path.substr(0, path.rfind('/') + 1));
  if (!file.write(bytes) || !file.replace(path))
    throw failed(": " + platform::lastFailure());
}

}  // namespace check
