#include "tools/check/text_escape.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

#include "common/exercise/plain_text.h"

namespace check {

namespace {

const char* const REPLACEMENT = "\xEF\xBF\xBD";  // U+FFFD

// The length of the UTF-8 sequence at `i`, or 0 when it is not one
// (overlong forms, surrogates and values past U+10FFFF included).
std::size_t sequenceAt(const std::string& text, std::size_t i) {
  const auto byte = [&](std::size_t k) {
    return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u;
  };
  const unsigned b0 = byte(i);
  const auto continuation = [&](std::size_t k) {
    return (byte(k) & 0xC0u) == 0x80u;
  };
  if (b0 < 0x80) return 1;
  if (b0 >= 0xC2 && b0 <= 0xDF) return continuation(i + 1) ? 2 : 0;
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    const unsigned b1 = byte(i + 1);
    if ((b0 == 0xE0 && b1 < 0xA0) || (b0 == 0xED && b1 > 0x9F)) return 0;
    return continuation(i + 1) && continuation(i + 2) ? 3 : 0;
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    const unsigned b1 = byte(i + 1);
    if ((b0 == 0xF0 && b1 < 0x90) || (b0 == 0xF4 && b1 > 0x8F)) return 0;
    return continuation(i + 1) && continuation(i + 2) && continuation(i + 3)
               ? 4
               : 0;
  }
  return 0;
}

std::string hex(const char* format, unsigned char c) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, format, unsigned(c));
  return buffer;
}

struct Entity {
  char c;
  const char* text;
};

// `text` as UTF-8 with each character of `entities` written as its text
// and any other control byte as the text \xNN.
std::string withEntities(const std::string& text,
                         std::initializer_list<Entity> entities) {
  std::string out;
  for (const char c : validUtf8(text)) {
    const auto* e = std::find_if(entities.begin(), entities.end(),
                                 [c](const Entity& x) { return x.c == c; });
    if (e != entities.end())
      out += e->text;
    else if (isControlByte(static_cast<unsigned char>(c)))
      out += hex("\\x%02x", static_cast<unsigned char>(c));
    else
      out += c;
  }
  return out;
}

}  // namespace

std::string validUtf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = sequenceAt(text, i);
    if (n == 0) {
      out += REPLACEMENT;
      ++i;
    } else {
      out.append(text, i, n);
      i += n;
    }
  }
  return out;
}

std::string jsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : validUtf8(text)) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (isControlByte(static_cast<unsigned char>(c)))
          out += hex("\\u%04x", static_cast<unsigned char>(c));
        else
          out += c;
    }
  }
  return out + "\"";
}

std::string xmlText(const std::string& text) {
  return withEntities(text, {{'&', "&amp;"},
                             {'<', "&lt;"},
                             {'>', "&gt;"},
                             {'"', "&quot;"},
                             {'\'', "&apos;"},
                             {'\t', "&#9;"},
                             {'\n', "&#10;"},
                             {'\r', "&#13;"}});
}

std::string htmlText(const std::string& text) {
  return withEntities(text, {{'&', "&amp;"},
                             {'<', "&lt;"},
                             {'>', "&gt;"},
                             {'"', "&quot;"},
                             {'\t', "\t"},
                             {'\n', "\n"}});
}

std::string csvField(const std::string& text) {
  std::string field = validUtf8(text);
  if (!field.empty() &&
      std::string("=+-@\t\r").find(field[0]) != std::string::npos)
    field = "'" + field;
  if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
  std::string quoted = "\"";
  for (const char c : field) quoted += c == '"' ? "\"\"" : std::string(1, c);
  return quoted + "\"";
}

}  // namespace check
