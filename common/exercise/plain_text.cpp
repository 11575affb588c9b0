#include "common/exercise/plain_text.h"

#include <cstdio>

namespace check {

std::size_t utf8At(const std::string& text, std::size_t i, char32_t& c) {
  const auto byte = [&](std::size_t k) {
    return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u;
  };
  const auto continuation = [&](std::size_t k) {
    return (byte(k) & 0xC0u) == 0x80u;
  };
  const unsigned b0 = byte(i);
  const auto decoded = [&](std::size_t n, unsigned lead) {
    c = lead;
    for (std::size_t k = 1; k < n; ++k) c = c << 6 | (byte(i + k) & 0x3Fu);
    return n;
  };
  if (i >= text.size()) return 0;
  if (b0 < 0x80) return decoded(1, b0);
  if (b0 >= 0xC2 && b0 <= 0xDF)
    return continuation(i + 1) ? decoded(2, b0 & 0x1Fu) : 0;
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    const unsigned b1 = byte(i + 1);
    if ((b0 == 0xE0 && b1 < 0xA0) || (b0 == 0xED && b1 > 0x9F)) return 0;
    return continuation(i + 1) && continuation(i + 2) ? decoded(3, b0 & 0x0Fu)
                                                      : 0;
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    const unsigned b1 = byte(i + 1);
    if ((b0 == 0xF0 && b1 < 0x90) || (b0 == 0xF4 && b1 > 0x8F)) return 0;
    return continuation(i + 1) && continuation(i + 2) && continuation(i + 3)
               ? decoded(4, b0 & 0x07u)
               : 0;
  }
  return 0;
}

bool isUnwritable(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 ||
         c == 0xFEFF || c == 0xFFFE || c == 0xFFFF;
}

std::string byteEscapes(const std::string& text, std::size_t i, std::size_t n) {
  std::string out;
  for (std::size_t k = i; k < i + n; ++k) {
    char hex[5];
    std::snprintf(hex, sizeof hex, "\\x%02x",
                  static_cast<unsigned char>(text[k]));
    out += hex;
  }
  return out;
}

std::string printable(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = 0;
    const std::size_t n = utf8At(text, i, c);
    if (n == 0)
      out += byteEscapes(text, i, 1);
    else if (isUnwritable(c))
      out += byteEscapes(text, i, n);
    else
      out.append(text, i, n);
    i += n ? n : 1;
  }
  return out;
}

std::string controlCharacterIn(const std::string& line) {
  // A file written on Windows ends its lines in "\r\n".
  const std::size_t end =
      !line.empty() && line.back() == '\r' ? line.size() - 1 : line.size();
  for (std::size_t i = 0; i < end; ++i) {
    const unsigned char b0 = static_cast<unsigned char>(line[i]);
    // C1 controls are U+0080 to U+009F, "\xc2\x80" to "\xc2\x9f".
    const std::size_t n =
        isControlByte(b0) ? 1
        : b0 == 0xc2 && i + 1 < line.size() &&
                (static_cast<unsigned char>(line[i + 1]) & 0xE0u) == 0x80u
            ? 2
            : 0;
    if (n && line[i] != '\t')
      return "control character " + byteEscapes(line, i, n) + " at column " +
             std::to_string(i + 1);
  }
  return "";
}

}  // namespace check
