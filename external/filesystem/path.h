#pragma once

#include <string>
#include <vector>

#include "external/filesystem/fwd.h"

namespace filesystem {

enum path_type : unsigned int {
  windows_path = 0,
  posix_path = 1,
#if defined(_WIN32)
  native_path = windows_path,
#else
  native_path = posix_path,
#endif
};

// A file path as a list of name components, an absolute flag and the
// convention it was parsed in. No normalisation: "." and ".." stay
// components, and a Windows drive ("C:") is simply the first component.
class path {
 public:
  path(const char* string) { set(string, native_path); }

  void set(const std::string& str, path_type type) {
    m_type = type;
    if (type == windows_path) {
      m_path = tokenize(str, "/\\");
      m_absolute = str.size() >= 2 && isAsciiLetter(str[0]) && str[1] == ':';
    } else {
      m_path = tokenize(str, "/");
      m_absolute = !str.empty() && str[0] == '/';
    }
  }

  std::string str(path_type type) const {
    std::string result;
    // The leading slash belongs to how the path was parsed, not to `type`.
    if (m_type == posix_path && m_absolute) result += '/';
    for (std::size_t i = 0; i < m_path.size(); ++i) {
      if (i > 0) result += type == posix_path ? '/' : '\\';
      result += m_path[i];
    }
    return result;
  }

 protected:
  // Splits at any character of `delim`; runs of delimiters give no empty
  // components, but the empty string gives one empty component.
  static std::vector<std::string> tokenize(const std::string& string,
                                           const std::string& delim) {
    std::vector<std::string> tokens;
    std::string::size_type lastPos = 0,
                           pos = string.find_first_of(delim, lastPos);
    while (lastPos != std::string::npos) {
      if (pos != lastPos)
        tokens.push_back(string.substr(lastPos, pos - lastPos));
      lastPos = pos;
      if (lastPos == std::string::npos || lastPos + 1 == string.length()) break;
      lastPos += 1;
      pos = string.find_first_of(delim, lastPos);
    }
    return tokens;
  }

  // Locale-independent: a drive letter is A-Z or a-z only.
  static bool isAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  }

  path_type m_type = native_path;
  std::vector<std::string> m_path;
  bool m_absolute = false;
};

}  // namespace filesystem
