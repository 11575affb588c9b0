#pragma once

// Case files are plain text, and what the checker prints of them or of
// its arguments reaches a terminal: control characters (bytes 0 to 31 and
// 127, and U+0080 to U+009F in UTF-8) there would be acted on, and after a
// NUL the rest of a line would be silently dropped by C string functions.

#include <string>

namespace check {

// A C0 control byte (0 to 31) or DEL: no text the tools write carries one
// as it is, save the tabs and line breaks a format allows.
inline bool isControlByte(unsigned char byte) {
  return byte < 0x20 || byte == 0x7f;
}

// `text` with every byte of a control character written as \xNN.
std::string printable(const std::string& text);

// What is wrong with a case file's line: its first control character
// other than a tab (and a carriage return ending the line), as
// "control character \x1b at column 6"; empty when there is none.
std::string controlCharacterIn(const std::string& line);

}  // namespace check
