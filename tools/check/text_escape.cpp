#include "tools/check/text_escape.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

#include "common/exercise/plain_text.h"

namespace check {

namespace {

const char* const REPLACEMENT = "\xEF\xBF\xBD";  // U+FFFD

// Calls each(valid, c, i, n) for every character of `valid`, `text` made
// valid UTF-8: c the code point of valid[i] to valid[i + n - 1].
template <class Each>
void forEachCharacter(const std::string& text, Each each) {
  const std::string valid = validUtf8(text);
  for (std::size_t i = 0; i < valid.size();) {
    char32_t c = 0;
    const std::size_t n = utf8At(valid, i, c);
    each(valid, c, i, n);
    i += n;
  }
}

struct Entity {
  char c;
  const char* text;
};

// `text` as UTF-8 with each character of `entities` written as its text
// and any other unwritable character as the text \xNN of its bytes.
std::string withEntities(const std::string& text,
                         std::initializer_list<Entity> entities) {
  std::string out;
  forEachCharacter(text, [&](const std::string& valid, char32_t c,
                             std::size_t i, std::size_t n) {
    const auto* e =
        std::find_if(entities.begin(), entities.end(),
                     [c](const Entity& x) { return char32_t(x.c) == c; });
    if (e != entities.end())
      out += e->text;
    else if (isUnwritable(c))
      out += byteEscapes(valid, i, n);
    else
      out.append(valid, i, n);
  });
  return out;
}

}  // namespace

std::string validUtf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = 0;
    const std::size_t n = utf8At(text, i, c);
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
  forEachCharacter(text, [&](const std::string& valid, char32_t c,
                             std::size_t i, std::size_t n) {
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
        if (isUnwritable(c)) {
          // Every unwritable character is in the first plane.
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(c));
          out += escape;
        } else {
          out.append(valid, i, n);
        }
    }
  });
  return out + "\"";
}

std::string xmlText(const std::string& text) {
  // Tab and line ends go out as references because a parser turns raw ones in an attribute value
  // into spaces.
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

std::string tapDescription(const std::string& text) {
  std::string out;
  forEachCharacter(text, [&](const std::string& valid, char32_t c,
                             std::size_t i, std::size_t n) {
    if (c == '#')
      out += "\\#";
    else if (c < 0x20)
      out += ' ';
    else if (isUnwritable(c))
      out += byteEscapes(valid, i, n);
    else
      out.append(valid, i, n);
  });
  return out;
}

std::string csvField(const std::string& text) {
  std::string field = validUtf8(text);
  // A spreadsheet may take a field that starts with one of these as a formula; the leading
  // apostrophe makes it text.
  if (!field.empty() &&
      std::string("=+-@\t\r").find(field[0]) != std::string::npos)
    field = "'" + field;
  // Tested after the prefix is added, and inner quotes are doubled: =a,"b" becomes "'=a,""b""".
  if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
  std::string quoted = "\"";
  for (const char c : field) quoted += c == '"' ? "\"\"" : std::string(1, c);
  return quoted + "\"";
}

}  // namespace check
