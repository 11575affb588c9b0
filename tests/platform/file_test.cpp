// Files on every system: a new file never takes a name in use, a
// replacement replaces regular files only, names are UTF-8 all the way to
// the file system. Run natively and, built for Windows, under Wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/file_read.h"
#include "platform/file_write.h"
#include "tests/platform/works.h"

#if defined(_WIN32)
#include <windows.h>

#include "platform/windows_text.h"
#else
#include <cerrno>
#endif

namespace {

namespace fs = std::filesystem;
using platform::PendingFile;

// Each test works in a temporary folder named after itself, so tests of this fixture don't meet
// each other's files. The code under test gets UTF-8 strings from path() and folder(), while
// write(), read() and entries() go through the standard library, which makes them an independent
// check of what reached the disk.
class PlatformFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* test =
        ::testing::UnitTest::GetInstance()->current_test_info();
    m_dir = fs::temp_directory_path() /
            (std::string("dotloom-platform-") + test->name());
    // A run that was cut short may have left the folder behind, and its files would upset the
    // exact lists that tests compare with entries().
    fs::remove_all(m_dir);
    fs::create_directory(m_dir);
  }
  void TearDown() override {
    std::error_code ignored;
    // Windows can refuse to delete a read-only file, so the permission comes back first. Most
    // tests create no such file, hence the ignored error.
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
    // Directory iteration has no set order; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path m_dir;
};

#if defined(_WIN32)
// Windows reserves these names in any folder, in either letter case and even with an extension, so
// the test puts them behind path().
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
    // A refused name leaves the pending contents usable: the same object fails twice, then
    // succeeds under a free name.
    EXPECT_EQ(file.linkAs(path("file")), PendingFile::Link::NameTaken);
    EXPECT_EQ(file.linkAs(path("folder")), PendingFile::Link::NameTaken);
    EXPECT_EQ(file.linkAs(path("new")), PendingFile::Link::Done);
  }
  // The object is destroyed by now, so a leftover temporary file would show up in this list.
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

// Whether Explorer and `dir` hide the file: its attribute on Windows, a
// leading "." elsewhere.
bool isHidden(const fs::path& file) {
#if defined(_WIN32)
  const DWORD attributes =
      ::GetFileAttributesW(platform::widePath(file.u8string()).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_HIDDEN);
#else
  return file.filename().u8string()[0] == '.';
#endif
}

// Written and, on Windows, while being written, a file is as visible as
// any the user makes, and once written only its own name is left.
TEST_F(PlatformFiles, FilesAreVisibleAndLeaveNothingBehind) {
  {
    PendingFile file(folder());
    ASSERT_TRUE(file.write("pending"));
#if defined(_WIN32)
    for (const std::string& name : entries())
      EXPECT_FALSE(isHidden(m_dir / fs::u8path(name))) << name;
#endif
    EXPECT_EQ(file.linkAs(path("linked.png")), PendingFile::Link::Done);
  }
  ASSERT_TRUE(platform::replaceFile(path("new.png"), "new"));
  ASSERT_TRUE(platform::replaceFile(path("new.png"), "replaced"));
  EXPECT_EQ(entries(), (std::vector<std::string>{"linked.png", "new.png"}));
  for (const std::string& name : entries()) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(isHidden(m_dir / name));
  }
  EXPECT_EQ(read("linked.png"), "pending");
  EXPECT_EQ(read("new.png"), "replaced");
}

// A program that ends half-way through a write leaves nothing in the
// folder where the system lets a file go with its handle (Linux's
// O_TMPFILE, NTFS).
TEST_F(PlatformFiles, AWriteEndedHalfWayLeavesNothing) {
  platform::ChildLimits limits;
  limits.time = std::chrono::milliseconds(20000);
  const platform::ChildResult result =
      platform::runChild(testWork("abandon write"), folder(), limits);
  EXPECT_EQ(result.status, 3) << result.why << result.errors;
  EXPECT_EQ(entries(), std::vector<std::string>{});
}

// Names longer than the 260 characters of old Windows calls are written
// and replaced like any other.
TEST_F(PlatformFiles, LongPathsAreWrittenAndReplaced) {
  const std::string folderName(150, 'f');
  std::string name = folderName + "/" + std::string(150, 'n') + ".png";
  fs::path longFolder = m_dir / folderName;
#if defined(_WIN32)
  longFolder = platform::widePath(longFolder.u8string());
#endif
  ASSERT_TRUE(fs::create_directory(longFolder));
  const std::string full = path(name);
  ASSERT_GE(full.size(), 300u);
  ASSERT_TRUE(platform::replaceFile(full, "first")) << platform::lastFailure();
  ASSERT_TRUE(platform::replaceFile(full, "second")) << platform::lastFailure();
  const platform::ReadOnlyFile file(full);
  ASSERT_TRUE(file.ok()) << platform::lastFailure();
  std::string bytes(file.size(), '\0');
  ASSERT_TRUE(
      file.read(0, reinterpret_cast<unsigned char*>(&bytes[0]), bytes.size()));
  EXPECT_EQ(bytes, "second");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(longFolder))
    names.push_back(entry.path().filename().u8string());
  EXPECT_EQ(names, std::vector<std::string>{std::string(150, 'n') + ".png"});
}

// A failure says why, in the system's words where the system refused.
TEST_F(PlatformFiles, FailuresCarryTheReason) {
  fs::create_directory(m_dir / "folder");
  write("read-only", "kept");
  fs::permissions(m_dir / "read-only", fs::perms::owner_read);
#if defined(_WIN32)
  const std::string noFolder = platform::systemMessage(ERROR_PATH_NOT_FOUND);
  const std::string noFile = platform::systemMessage(ERROR_FILE_NOT_FOUND);
#else
  const std::string noFolder = platform::systemMessage(ENOENT);
  const std::string& noFile = noFolder;
#endif
  EXPECT_NE(noFolder.find_first_not_of("0123456789 error"), std::string::npos)
      << "the system's words, not a number: " << noFolder;
  const std::pair<std::string, std::string> refused[] = {
      {path("missing/x.png"), noFolder},
      {path("folder"), "a folder, not a file"},
      {path("read-only"), "read-only"},
      {"", "no name"},
  };
  for (const auto& [name, why] : refused) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(platform::replaceFile(name, "x"));
    EXPECT_EQ(platform::lastFailure(), why);
  }
  EXPECT_FALSE(platform::ReadOnlyFile(path("none")).ok());
  EXPECT_EQ(platform::lastFailure(), noFile);
#if defined(_WIN32)
  // Another program holds the file open without sharing it.
  const HANDLE held =
      ::CreateFileW(platform::widePath(path("held.png")).c_str(), GENERIC_WRITE,
                    0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(platform::replaceFile(path("held.png"), "x"));
  EXPECT_EQ(platform::lastFailure(),
            platform::systemMessage(ERROR_SHARING_VIOLATION));
  ::CloseHandle(held);
#endif
}

#if defined(_WIN32)
// Every name reaches the wide calls whole and absolute.
TEST(WindowsNames, WidePathsAreAbsoluteAndUnlimited) {
  const std::pair<std::string, std::wstring> names[] = {
      {"C:\\a\\..\\b.png", L"\\\\?\\C:\\b.png"},
      {"C:/a/./b.png", L"\\\\?\\C:\\a\\b.png"},
      {"\\\\server\\share\\b.png", L"\\\\?\\UNC\\server\\share\\b.png"},
      {"//server/share/b.png", L"\\\\?\\UNC\\server\\share\\b.png"},
      {"\\\\?\\C:\\x\\..\\y", L"\\\\?\\C:\\x\\..\\y"},
      {"\\\\.\\pipe\\p", L"\\\\.\\pipe\\p"},
  };
  for (const auto& [name, wide] : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(platform::toUtf8(platform::widePath(name)),
              platform::toUtf8(wide));
  }
}

// "D:x.png" is x.png in the working folder of drive D:, and so is its
// temporary file: nothing is written anywhere else.
TEST_F(PlatformFiles, DriveRelativeNamesStayInTheirFolder) {
  const fs::path before = fs::current_path();
  fs::current_path(m_dir);
  const std::string drive = m_dir.root_name().u8string();
  const bool written = platform::replaceFile(drive + "x.png", "drive");
  fs::current_path(before);
  ASSERT_TRUE(written) << platform::lastFailure();
  EXPECT_EQ(entries(), std::vector<std::string>{"x.png"});
  EXPECT_EQ(read("x.png"), "drive");
}
#endif

}  // namespace
