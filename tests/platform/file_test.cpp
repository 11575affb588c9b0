// Files on every system: a new file never takes a name in use, a
// replacement replaces regular files only, names are UTF-8 all the way to
// the file system. Run natively and, built for Windows, under Wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/file_read.h"
#include "platform/file_write.h"

namespace {

namespace fs = std::filesystem;
using platform::PendingFile;

class PlatformFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* test =
        ::testing::UnitTest::GetInstance()->current_test_info();
    m_dir = fs::temp_directory_path() /
            (std::string("dotloom-platform-") + test->name());
    fs::remove_all(m_dir);
    fs::create_directory(m_dir);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(m_dir / "read-only", fs::perms::owner_all, ignored);
    fs::remove_all(m_dir);
  }

  // The UTF-8 name of `name` in the folder, with the system's separator.
  std::string path(const std::string& name) const {
    return (m_dir / fs::u8path(name)).u8string();
  }
  std::string folder() const {
    return m_dir.u8string() + char(fs::path::preferred_separator);
  }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(m_dir / fs::u8path(name), std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(m_dir / fs::u8path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Every entry's UTF-8 name, hidden ones included, sorted.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_dir))
      names.push_back(entry.path().filename().u8string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path m_dir;
};

#if defined(_WIN32)
const char* const DEVICES[] = {"NUL", "nul.png", "CON", "COM1.txt", "LPT1"};
#else
const char* const DEVICES[] = {"/dev/null"};
#endif

TEST_F(PlatformFiles, NewFileNeverTakesANameInUse) {
  write("file", "a file");
  fs::create_directory(m_dir / "folder");
  {
    PendingFile file(folder());
    ASSERT_TRUE(file.ok());
    ASSERT_TRUE(file.write("new contents"));
    EXPECT_EQ(file.linkAs(path("file")), PendingFile::Link::NameTaken);
    EXPECT_EQ(file.linkAs(path("folder")), PendingFile::Link::NameTaken);
    EXPECT_EQ(file.linkAs(path("new")), PendingFile::Link::Done);
  }
  EXPECT_EQ(entries(), (std::vector<std::string>{"file", "folder", "new"}));
  EXPECT_EQ(read("file"), "a file");
  EXPECT_EQ(read("new"), "new contents");

  // One that is never named leaves nothing behind.
  {
    PendingFile file(folder());
    ASSERT_TRUE(file.write("abandoned"));
  }
  EXPECT_EQ(entries().size(), 3u);
}

TEST_F(PlatformFiles, ReplacementReplacesRegularFilesOnly) {
  write("file", "earlier contents");
  EXPECT_TRUE(platform::replaceFile(path("file"), "later"));
  EXPECT_EQ(read("file"), "later");
  EXPECT_TRUE(platform::replaceFile(path("new"), "new"));
  EXPECT_EQ(read("new"), "new");

  fs::create_directory(m_dir / "folder");
  EXPECT_FALSE(platform::replaceFile(path("folder"), "x"));
  EXPECT_TRUE(fs::is_directory(m_dir / "folder"));
  write("read-only", "kept");
  fs::permissions(m_dir / "read-only", fs::perms::owner_read);
  EXPECT_FALSE(platform::replaceFile(path("read-only"), "x"));
  EXPECT_EQ(read("read-only"), "kept");
  for (const char* device : DEVICES) {
    SCOPED_TRACE(device);
    const std::string name = device[0] == '/' ? device : path(device);
    EXPECT_FALSE(platform::replaceFile(name, "x"));
    EXPECT_FALSE(platform::ReadOnlyFile(name).ok());
  }
  EXPECT_FALSE(platform::replaceFile("", "x"));
  EXPECT_FALSE(platform::replaceFile(path("a") + std::string("\0b", 2), "x"));
  EXPECT_EQ(entries(),
            (std::vector<std::string>{"file", "folder", "new", "read-only"}));
}

TEST_F(PlatformFiles, NonAsciiNamesRoundTrip) {
  const std::string name = "gr\xC3\xBCn \xE7\x99\xBD \xF0\x9F\x98\x80.png";
  ASSERT_TRUE(platform::replaceFile(path(name), "bytes"));
  EXPECT_EQ(entries(), std::vector<std::string>{name});
  const platform::ReadOnlyFile file(path(name));
  ASSERT_TRUE(file.ok());
  ASSERT_EQ(file.size(), 5u);
  std::string bytes(5, '\0');
  ASSERT_TRUE(file.read(0, reinterpret_cast<unsigned char*>(&bytes[0]), 5));
  EXPECT_EQ(bytes, "bytes");
  EXPECT_FALSE(file.read(1, reinterpret_cast<unsigned char*>(&bytes[0]), 5))
      << "past its end";
  EXPECT_FALSE(platform::ReadOnlyFile(folder()).ok());
}

}  // namespace
