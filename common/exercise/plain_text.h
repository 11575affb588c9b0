#pragma once

// Case files are plain text, and what the checker prints of them or of
// its arguments reaches a terminal: control characters (bytes 0 to 31 and
// 127, and U+0080 to U+009F in UTF-8) there would be acted on, and after a
// NUL the rest of a line would be silently dropped by C string functions.
// The formats the tools write (text_escape.h) refuse these characters
// too, and a few more: this is the one list of them.

#include <cstddef>
#include <string>

namespace check {

// A C0 control byte (0 to 31) or DEL: no text the tools write carries one
// as it is, save the tabs and line breaks a format allows.
inline bool isControlByte(unsigned char byte) {
  return byte < 0x20 || byte == 0x7f;
}

// The length of the UTF-8 sequence at text[i], with its code point in
// `c`; 0 when there is none (overlong forms, surrogates and values past
// U+10FFFF included).
std::size_t utf8At(const std::string& text, std::size_t i, char32_t& c);

// A character no text the tools write holds as it is: C0 controls, DEL
// and C1 controls (U+0080 to U+009F: U+009B is an escape to a terminal),
// the line and paragraph separators U+2028 and U+2029 (line breaks to
// YAML and to many readers of lines), the byte order mark U+FEFF, and
// U+FFFE and U+FFFF, which XML 1.0 and YAML do not allow at all.
bool isUnwritable(char32_t c);

// The bytes text[i] to text[i + n - 1], each as the text \xNN.
std::string byteEscapes(const std::string& text, std::size_t i, std::size_t n);

// `text` with every unwritable character and every byte that is not
// UTF-8 written as \xNN, byte by byte: safe on any terminal.
std::string printable(const std::string& text);

// What is wrong with a case file's line: its first control character
// other than a tab (and a carriage return ending the line), as
// "control character \x1b at column 6"; empty when there is none.
std::string controlCharacterIn(const std::string& line);

}  // namespace check
