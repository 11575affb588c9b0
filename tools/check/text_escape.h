#pragma once

// Text made safe for the formats the tools write: JSON strings, XML, HTML,
// TAP lines and CSV fields. Case names and messages come from files and
// from a learner's program, so they may hold any bytes: each function
// first replaces bytes that are not UTF-8 with U+FFFD. Characters that no
// format holds as they are (plain_text.h's isUnwritable) are escaped.

#include <string>

namespace check {

// `text` with every byte sequence that is not UTF-8 replaced by U+FFFD.
std::string validUtf8(const std::string& text);

// A JSON string, quotes included: "a \"b\"\n" with every unwritable
// character as \uXXXX. It is a YAML double-quoted scalar too, holding
// only characters of YAML's printable set.
std::string jsonString(const std::string& text);

// XML character data or an attribute value (quotes escaped too). XML 1.0
// has no way to write control bytes other than tab, newline and carriage
// return, nor U+FFFE and U+FFFF, so each unwritable character shows as
// the text \xNN of its bytes; in an attribute tab, newline and carriage
// return become character references, which a parser keeps.
std::string xmlText(const std::string& text);

// HTML text or an attribute value in double quotes. Unwritable
// characters other than tab and newline show as the text \xNN.
std::string htmlText(const std::string& text);

// A TAP test line's description: one line, control bytes as spaces, "#"
// escaped (it would start a directive), other unwritable characters as
// the text \xNN.
std::string tapDescription(const std::string& text);

// One CSV field: quoted when it holds a comma, a quote or a line break,
// and prefixed with ' when a spreadsheet would read it as a formula.
std::string csvField(const std::string& text);

}  // namespace check
