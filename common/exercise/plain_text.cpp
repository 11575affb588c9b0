#include "common/exercise/plain_text.h"

#include <cstdio>

namespace check {

namespace {

// The bytes of the control character at text[i]: 1 for C0 and DEL, 2 for
// a C1 control in UTF-8 (U+0080 to U+009F, "\xc2\x9b" is an escape to a
// terminal too), 0 for none.
std::size_t controlAt(const std::string& text, std::size_t i) {
  const auto byte = [&](std::size_t k) {
    return static_cast<unsigned char>(text[k]);
  };
  if (isControlByte(byte(i))) return 1;
  if (byte(i) == 0xc2 && i + 1 < text.size() && byte(i + 1) >= 0x80 &&
      byte(i + 1) <= 0x9f)
    return 2;
  return 0;
}

std::string escaped(const std::string& text, std::size_t i, std::size_t n) {
  std::string out;
  for (std::size_t k = i; k < i + n; ++k) {
    char hex[5];
    std::snprintf(hex, sizeof hex, "\\x%02x",
                  static_cast<unsigned char>(text[k]));
    out += hex;
  }
  return out;
}

}  // namespace

std::string printable(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = controlAt(text, i);
    out += n ? escaped(text, i, n) : std::string(1, text[i]);
    i += n ? n : 1;
  }
  return out;
}

std::string controlCharacterIn(const std::string& line) {
  // A file written on Windows ends its lines in "\r\n".
  const std::size_t end =
      !line.empty() && line.back() == '\r' ? line.size() - 1 : line.size();
  for (std::size_t i = 0; i < end; ++i) {
    const std::size_t n = controlAt(line, i);
    if (n && line[i] != '\t')
      return "control character " + escaped(line, i, n) + " at column " +
             std::to_string(i + 1);
  }
  return "";
}

}  // namespace check
