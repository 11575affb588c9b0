#pragma once

// A fresh folder for each test, removed after it, with the file helpers the
// file tests share.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

class TempFolder : public ::testing::Test {
 protected:
  // A new folder of a random name that nothing else has:
  // create_directory says false for one that exists.
  void SetUp() override {
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100 && m_dir.empty(); ++attempt) {
      const std::filesystem::path folder =
          std::filesystem::temp_directory_path() /
          ("dotloom-" + std::to_string(random() % 1000000000));
      std::error_code error;
      if (std::filesystem::create_directory(folder, error)) m_dir = folder;
    }
    ASSERT_FALSE(m_dir.empty());
    // The owner's alone, as a private folder is.
    std::filesystem::permissions(m_dir, std::filesystem::perms::owner_all);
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
