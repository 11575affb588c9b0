#include "tools/check/picture_files.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "platform/file_read.h"
#include "tools/check/out_files.h"
#include "tools/check/unique_names.h"

namespace check {

namespace {

constexpr std::size_t MAX_STEM = 60;
// A list longer than this is not one the checker wrote.
constexpr std::uint64_t MAX_LIST = 16 << 20;
const char* const KINDS[] = {"expected", "actual", "difference"};

}  // namespace

namespace {

// `text` as a stem of any length; "" when nothing is left.
std::string fullStem(const std::string& text) {
  std::string stem;
  bool gap = false;
  for (const char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x80 && (std::isalnum(u) || c == '.' || c == '_' || c == '-')) {
      if (gap && !stem.empty()) stem += '-';
      gap = false;
      stem += char(std::tolower(u));
    } else {
      gap = true;
    }
  }
  const std::size_t start = stem.find_first_not_of(".-");
  return start == std::string::npos ? "" : stem.substr(start);
}

// The first `length` bytes of a stem, without a "-" at the end.
std::string cut(const std::string& stem, std::size_t length) {
  std::string part = stem.substr(0, length);
  while (!part.empty() && part.back() == '-') part.pop_back();
  return part;
}

// A stem with its case's origin added. When both do not fit, the end of
// the origin, which holds the line number, takes up to half the length.
std::string withOrigin(const std::string& stem, const std::string& origin) {
  std::string tail = fullStem(origin);
  if (stem.size() + 1 + tail.size() <= MAX_STEM)
    return safeStem(stem + "-" + origin);
  tail = tail.substr(tail.size() - std::min(tail.size(), MAX_STEM / 2));
  tail = tail.substr(std::min(tail.find_first_not_of(".-"), tail.size()));
  if (tail.empty()) return stem;
  return safeStem(cut(stem, MAX_STEM - 1 - tail.size()) + "-" + tail);
}

}  // namespace

std::string safeStem(const std::string& text) {
  const std::string stem = cut(fullStem(text), MAX_STEM);
  return stem.empty() ? "case" : stem;
}

void namePictures(std::vector<Case>& cases) {
  std::map<std::string, int> uses;
  for (Case& c : cases) ++uses[c.picture = safeStem(c.label)];
  for (Case& c : cases)
    if (uses[c.picture] > 1 && !c.origin.empty())
      c.picture = withOrigin(c.picture, c.origin);
  UniqueNames taken;
  for (Case& c : cases) c.picture = taken.claim(c.picture);
}

std::vector<std::string> pictureFiles(const std::vector<Verdict>& verdicts) {
  std::vector<std::string> files;
  for (const Verdict& v : verdicts) {
    if (v.pass()) continue;
    // A case whose calls did not all return has no actual picture.
    const std::size_t kinds = v.summary.failure.empty() ? 3 : 1;
    for (std::size_t k = 0; k < kinds; ++k)
      files.push_back(v.c.picture + "-" + KINDS[k] + ".png");
  }
  return files;
}

bool isPictureName(const std::string& name) {
  for (const char* kind : KINDS) {
    const std::string tail = std::string("-") + kind + ".png";
    if (name.size() > tail.size() &&
        name.compare(name.size() - tail.size(), tail.size(), tail) == 0) {
      const std::string stem = name.substr(0, name.size() - tail.size());
      const auto safe = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
               c == '_' || c == '-';
      };
      return stem.size() <= MAX_STEM + 8 && stem[0] != '.' && stem[0] != '-' &&
             std::all_of(stem.begin(), stem.end(), safe);
    }
  }
  return false;
}

bool isOutFileName(const std::string& name) {
  return name == "index.html" || name == PICTURE_LIST || isPictureName(name);
}

bool replacePictureList(const std::string& folder,
                        const std::vector<std::string>& written,
                        std::string& error) {
  const std::string list = folder + "/" + PICTURE_LIST;
  const std::set<std::string> keep(written.begin(), written.end());
  // The list is read only when it is a regular file of a sane size: a
  // FIFO or device at its name is not waited on.
  const platform::ReadOnlyFile file(list);
  std::string text;
  if (file.ok() && file.size() <= MAX_LIST) {
    text.resize(file.size());
    if (!file.read(0, reinterpret_cast<unsigned char*>(&text[0]), text.size()))
      text.clear();
  }
  std::istringstream previous(text);
  std::string name;
  while (std::getline(previous, name)) {
    if (keep.count(name) || !isPictureName(name)) continue;
    // A link goes, never what it points to; a folder stays.
    const std::filesystem::path path =
        std::filesystem::u8path(folder + "/" + name);
    std::error_code code;
    const auto type = std::filesystem::symlink_status(path, code).type();
    if (type == std::filesystem::file_type::regular ||
        type == std::filesystem::file_type::symlink)
      std::filesystem::remove(path, code);
  }
  std::ostringstream names;
  for (const std::string& file : written) names << file << "\n";
  try {
    writeOutFile(list, names.str());
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  return true;
}

}  // namespace check
