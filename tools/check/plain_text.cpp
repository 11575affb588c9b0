#include "tools/check/plain_text.h"

#include <cstdio>

namespace check {

namespace {

bool isControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7f;
}

std::string escaped(char c) {
  char text[5];
  std::snprintf(text, sizeof text, "\\x%02x", static_cast<unsigned char>(c));
  return text;
}

}  // namespace

std::string printable(const std::string& text) {
  std::string out;
  for (const char c : text)
    out += isControl(c) ? escaped(c) : std::string(1, c);
  return out;
}

std::string controlCharacterIn(const std::string& line) {
  // A file written on Windows ends its lines in "\r\n".
  const std::size_t end =
      !line.empty() && line.back() == '\r' ? line.size() - 1 : line.size();
  for (std::size_t i = 0; i < end; ++i)
    if (isControl(line[i]) && line[i] != '\t')
      return "control character " + escaped(line[i]) + " at column " +
             std::to_string(i + 1);
  return "";
}

}  // namespace check
