#pragma once

// A fresh folder for each test, removed after it, with the file helpers the
// file tests share.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/file_open.h"

class TempFolder : public ::testing::Test {
 protected:
  // A new folder that nothing else has, the owner's alone.
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "dotloom-XXXXXX").string();
    ASSERT_TRUE(platform::makeTemporaryFolder(pattern));
    m_dir = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(m_dir); }

  std::string path(const std::string& name) const { return m_dir / name; }

  // Returns the file's path.
  std::string write(const std::string& name, const std::string& bytes) {
    const std::string file = path(name);
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Every entry of the folder, hidden ones included, by its name's exact
  // bytes, sorted.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir))
      names.push_back(entry.path().filename().native());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::filesystem::path m_dir;
};
