/*
 * Turns the checker's JSON text into case results in two passes. Parser reads the text by
 * recursive descent into a tree of Value; readResults then walks the tree and requires each field
 * to be there with the right kind. Failure is a plain false that each caller passes up, with no
 * position or reason. After it, the parser and its partly filled values are of no further use.
 */
#include "tools/grade/json_read.h"

#include <cstdlib>
#include <cstring>
#include <map>

namespace grade {

namespace {

// `kind` tells which of the other fields counts. A new Value is null, and value() relies on that
// for the word null, so it must be handed a new one.
struct Value {
  enum Kind { null, boolean, number, string, array, object } kind = null;
  bool b = false;
  double n = 0;
  std::string s;
  std::vector<Value> items;
  std::map<std::string, Value> members;
};

// The root has depth 0, and the form that readResults expects goes down to 4: root, cases, case,
// calls, call. The limit bounds the recursion of value() and with it the use of the stack.
constexpr int MAX_DEPTH = 16;

// Keeps a reference to the text, which must outlive the parser. m_at is the next unread byte and
// only moves forward.
class Parser {
 public:
  explicit Parser(const std::string& text) : m_text(text) {}

  // After the value only white space may follow: "{} {}" is refused.
  bool document(Value& v) {
    if (!value(v, 0)) return false;
    space();
    return m_at == m_text.size();
  }

 private:
  void space() {
    while (m_at < m_text.size() &&
           std::string(" \t\r\n").find(m_text[m_at]) != std::string::npos)
      ++m_at;
  }
  // White space is skipped whether or not `c` follows, so after a false the caller can try another
  // character at once.
  bool take(char c) {
    space();
    if (m_at < m_text.size() && m_text[m_at] == c) {
      ++m_at;
      return true;
    }
    return false;
  }
  // Compares just the letters of the word: "nullx" passes here, and its x is refused by whatever
  // is expected next.
  bool word(const char* w) {
    const std::string s = w;
    if (m_text.compare(m_at, s.size(), s) != 0) return false;
    m_at += s.size();
    return true;
  }
  // Three bytes are enough, because four hex digits reach 0xFFFF at most. U+00E9 takes the second
  // branch: 0xC0 | 3 and 0x80 | 0x29 give the bytes C3 A9.
  static void utf8(std::string& out, unsigned c) {
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  bool string(std::string& out) {
    if (!take('"')) return false;
    while (m_at < m_text.size()) {
      const char c = m_text[m_at++];
      if (c == '"') return true;
      // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8
      // text would be refused as control characters.
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (m_at >= m_text.size()) return false;
      const char e = m_text[m_at++];
      const char* simple = "\"\\/bfnrt";
      const char* meaning = "\"\\/\b\f\n\r\t";
      // The two strings run in parallel: n is at index 5 of the first, the line feed at index 5 of
      // the second. strchr also finds the closing zero, so `e` is tested to keep a NUL byte from
      // passing as an escape.
      if (const char* at = std::strchr(simple, e); at && e) {
        out += meaning[at - simple];
      } else if (e == 'u' && m_at + 4 <= m_text.size()) {
        const std::string digits = m_text.substr(m_at, 4);
        char* end = nullptr;
        const unsigned long code = std::strtoul(digits.c_str(), &end, 16);
        // Digits such as 12G4 stop strtoul early and are refused.
        if (end != digits.c_str() + 4) return false;
        m_at += 4;
        // Surrogates are not written by the checker: U+FFFD.
        utf8(out, code >= 0xD800 && code <= 0xDFFF ? 0xFFFD : unsigned(code));
      } else {
        return false;
      }
    }
    return false;
  }
  bool value(Value& v, int depth) {
    if (depth > MAX_DEPTH) return false;
    space();
    if (m_at >= m_text.size()) return false;
    const char c = m_text[m_at];
    if (c == '{') {
      ++m_at;
      v.kind = Value::object;
      if (take('}')) return true;
      do {
        std::string key;
        Value member;
        if (!string(key) || !take(':') || !value(member, depth + 1))
          return false;
        // A key given twice keeps its last value.
        v.members[key] = std::move(member);
      } while (take(','));
      return take('}');
    }
    if (c == '[') {
      ++m_at;
      v.kind = Value::array;
      if (take(']')) return true;
      do {
        v.items.emplace_back();
        // A comma must be followed by another value, so "[1,]" fails: no value begins with a
        // closing bracket.
        if (!value(v.items.back(), depth + 1)) return false;
      } while (take(','));
      return take(']');
    }
    if (c == '"') {
      v.kind = Value::string;
      return string(v.s);
    }
    if (word("true") || word("false")) {
      v.kind = Value::boolean;
      // word() has already moved m_at, but `c` still holds the first letter.
      v.b = c == 't';
      return true;
    }
    if (word("null")) return true;
    const char* start = m_text.c_str() + m_at;
    char* end = nullptr;
    // strtod finds the end of the number itself. Where it takes nothing, the text here is no value
    // of any kind.
    v.n = std::strtod(start, &end);
    if (end == start) return false;
    v.kind = Value::number;
    m_at += std::size_t(end - start);
    return true;
  }

  const std::string& m_text;
  std::size_t m_at = 0;
};

// Gives null for a missing key, for a value of another kind and for a `v` that is not an object,
// whose map is empty. The pointer is valid as long as `v` is.
const Value* member(const Value& v, const char* key, Value::Kind kind) {
  const auto it = v.members.find(key);
  return it != v.members.end() && it->second.kind == kind ? &it->second
                                                          : nullptr;
}

bool count(const Value& v, const char* key, std::size_t& into) {
  const Value* n = member(v, key, Value::number);
  if (!n || n->n < 0 || n->n > 1e9) return false;
  into = std::size_t(n->n);
  return true;
}

// The key has to be there, but null is a proper answer, for which `into` stays as it was.
bool point(const Value& v, const char* key, std::optional<check::Point>& into) {
  const auto it = v.members.find(key);
  if (it == v.members.end()) return false;
  if (it->second.kind == Value::null) return true;
  const Value* x = member(it->second, "x", Value::number);
  const Value* y = member(it->second, "y", Value::number);
  if (!x || !y) return false;
  into = check::Point{int(x->n), int(y->n)};
  return true;
}

}  // namespace

bool readResults(const std::string& text,
                 std::vector<check::CaseResult>& results) {
  Value root;
  if (!Parser(text).document(root) || root.kind != Value::object) return false;
  const Value* cases = member(root, "cases", Value::array);
  if (!cases) return false;
  // Cleared only once the outer form is right. A later false leaves the cases read so far, so the
  // caller must not use `results` after it.
  results.clear();
  for (const Value& c : cases->items) {
    check::CaseResult r;
    const Value* exercise = member(c, "exercise", Value::string);
    const Value* name = member(c, "name", Value::string);
    const Value* calls = member(c, "calls", Value::array);
    const Value* verdict = member(c, "verdict", Value::string);
    const Value* message = member(c, "message", Value::string);
    if (!exercise || !name || !calls || !verdict || !message) return false;
    r.exercise = exercise->s;
    r.name = name->s;
    for (const Value& call : calls->items) {
      if (call.kind != Value::string) return false;
      r.calls.push_back(call.s);
    }
    // Any other verdict counts as a failure.
    r.pass = verdict->s == "pass";
    r.message = message->s;
    if (!count(c, "missing", r.missing) || !count(c, "extra", r.extra) ||
        !count(c, "written_twice", r.twice) ||
        !point(c, "first_missing", r.firstMissing) ||
        !point(c, "first_extra", r.firstExtra) ||
        !point(c, "first_written_twice", r.firstTwice))
      return false;
    results.push_back(std::move(r));
  }
  return true;
}

}  // namespace grade
