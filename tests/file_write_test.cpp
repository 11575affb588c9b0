// Files written through PendingFile: whatever stops the writing, a real
// file size limit or a real signal, no name ever holds a partial file, and
// a name that anything already has is never taken over.

#include "platform/file_write.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::PendingFile;

class FileWrite : public TempFolder {
 protected:
  std::string folder() const { return m_dir.native() + "/"; }
};

// Incompressible and far beyond the limits the tests set.
const std::string BIG(std::size_t(1) << 20, 'x');

// Runs `write` in a child process that a file size limit kills with
// SIGXFSZ as soon as the write reaches 4 KiB.
void killedBySizeLimit(const std::function<void()>& write) {
  signal(SIGXFSZ, SIG_DFL);
  const rlimit limit{4096, 4096};
  setrlimit(RLIMIT_FSIZE, &limit);
  write();
  std::exit(0);
}

TEST_F(FileWrite, WritingKilledHalfWayLeavesEveryNameAsItWas) {
  write("keep.png", "earlier contents");
  const struct {
    const char* what;
    std::function<void()> write;
    int signal;
  } cases[] = {
      {"new file, killed by the file size limit while writing",
       [&] {
         killedBySizeLimit([&] {
           PendingFile file(folder());
           if (file.write(BIG)) file.linkAs(path("new.png"));
         });
       },
       SIGXFSZ},
      {"replacing, killed by the file size limit while writing",
       [&] {
         killedBySizeLimit(
             [&] { platform::replaceFile(path("keep.png"), BIG); });
       },
       SIGXFSZ},
      {"new file, terminated once written but before it has a name",
       [&] {
         PendingFile file(folder());
         if (file.write("complete")) raise(SIGTERM);
         std::exit(0);
       },
       SIGTERM},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EXIT(c.write(), ::testing::KilledBySignal(c.signal), "");
    EXPECT_EQ(entries(), std::vector<std::string>{"keep.png"});
    EXPECT_EQ(read("keep.png"), "earlier contents");
  }
}

// A file size limit whose signal is ignored makes the write fail instead.
TEST_F(FileWrite, WriteBeyondTheFileSizeLimitFails) {
  const auto writeUnderLimit = [&] {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    PendingFile file(folder());
    std::exit(file.ok() && !file.write(BIG) ? 0 : 1);
  };
  EXPECT_EXIT(writeUnderLimit(), ::testing::ExitedWithCode(0), "");
  EXPECT_TRUE(entries().empty());
}

// Where the file system has no unnamed files, a killed write leaves its
// hidden temporary, but the name it was meant for stays free.
TEST_F(FileWrite, HiddenTemporaryKilledHalfWayNeverHoldsTheName) {
  const auto killed = [&] {
    killedBySizeLimit([&] {
      PendingFile file(folder(), 0666, PendingFile::Naming::Hidden);
      if (file.write(BIG)) file.linkAs(path("new.png"));
    });
  };
  EXPECT_EXIT(killed(), ::testing::KilledBySignal(SIGXFSZ), "");
  const std::vector<std::string> left = entries();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].rfind(".dotloom-", 0), 0u);
}

const PendingFile::Naming NAMINGS[] = {PendingFile::Naming::UnnamedIfPossible,
                                       PendingFile::Naming::Hidden};

TEST_F(FileWrite, LinkingNeverTakesANameThatIsInUse) {
  write("file", "a file");
  fs::create_directory(path("folder"));
  fs::create_symlink("file", path("link"));
  fs::create_symlink("absent", path("dangling"));
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  const std::vector<std::string> before = entries();

  for (const PendingFile::Naming naming : NAMINGS) {
    SCOPED_TRACE(naming == PendingFile::Naming::Hidden ? "hidden" : "unnamed");
    {
      PendingFile file(folder(), 0666, naming);
      ASSERT_TRUE(file.ok());
      ASSERT_TRUE(file.write("new contents"));
      for (const std::string& name : before) {
        SCOPED_TRACE(name);
        EXPECT_EQ(file.linkAs(path(name)), PendingFile::Link::NameTaken);
      }
      EXPECT_EQ(file.linkAs(path("new")), PendingFile::Link::Done);
    }
    std::vector<std::string> after = before;
    after.insert(std::upper_bound(after.begin(), after.end(), "new"), "new");
    EXPECT_EQ(entries(), after);
    EXPECT_EQ(read("file"), "a file");
    EXPECT_FALSE(fs::exists(path("absent")));
    EXPECT_EQ(read("new"), "new contents");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path("new"))));
    fs::remove(path("new"));
  }
}

// A file that is never named leaves nothing behind; one in a folder that
// has gone cannot be made at all.
TEST_F(FileWrite, FilesNeverNamedLeaveNothing) {
  for (const PendingFile::Naming naming : NAMINGS) {
    SCOPED_TRACE(naming == PendingFile::Naming::Hidden ? "hidden" : "unnamed");
    {
      PendingFile file(folder(), 0666, naming);
      ASSERT_TRUE(file.ok());
      EXPECT_TRUE(file.write(BIG));
    }
    EXPECT_TRUE(entries().empty());

    PendingFile gone(folder() + "missing/", 0666, naming);
    EXPECT_FALSE(gone.ok());
    EXPECT_FALSE(gone.write("x"));
    EXPECT_EQ(gone.linkAs(path("missing/x")), PendingFile::Link::Failed);
  }
}

}  // namespace
