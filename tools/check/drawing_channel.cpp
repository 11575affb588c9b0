#include "tools/check/drawing_channel.h"

#include <cstdint>

#include "platform/file_read.h"
#include "platform/programs.h"
#include "tools/check/runner.h"

namespace check {

namespace {

// Case files hold at most 1 MiB of text; encoded, a case is as long.
constexpr std::uint64_t MAX_CASES_FILE = std::uint64_t(64) << 20;
void putText(std::string& out, const std::string& text) {
  putNumber(out, text.size());
  out += text;
}

bool takeText(const std::string& in, std::size_t& at, std::size_t most,
              std::string& text) {
  std::uint64_t size;
  if (!takeNumber(in, at, most, size) || in.size() - at < size) return false;
  text = in.substr(at, std::size_t(size));
  at += std::size_t(size);
  return true;
}

// How a child ended, what it printed and what it sent: the bytes of one
// case on the channel. What it printed is kept as the child's runner keeps
// it, one byte past MAX_OUTPUT, so that a cut is said as the checker says
// it.
std::string encodeChild(const platform::ChildResult& r) {
  std::string out;
  putNumber(out, std::uint64_t(r.end));
  putNumber(out, std::uint64_t(r.status & 0xff));
  putText(out, r.why.substr(0, 256));
  putText(out, r.printed.substr(0, MAX_OUTPUT + 1));
  putText(out, r.errors.substr(0, MAX_OUTPUT + 1));
  putText(out, r.output);
  return out;
}

bool decodeChild(const std::string& in, std::size_t most,
                 platform::ChildResult& r) {
  using End = platform::ChildResult::End;
  std::size_t at = 0;
  std::uint64_t end, status;
  if (!takeNumber(in, at, std::uint64_t(End::NotStarted), end) ||
      !takeNumber(in, at, 255, status) || !takeText(in, at, 256, r.why) ||
      !takeText(in, at, MAX_OUTPUT + 1, r.printed) ||
      !takeText(in, at, MAX_OUTPUT + 1, r.errors) ||
      !takeText(in, at, most, r.output))
    return false;
  r.end = End(end);
  r.status = int(status);
  return at == in.size();
}

// The longest bytes of a case on the channel, its length's included.
std::size_t maxCaseBytes(const Case& c) {
  return maxDrawing(c) + 1 + 2 * (MAX_OUTPUT + 1) + 512;
}

}  // namespace

std::string encodeCases(const std::vector<Case>& cases) {
  std::string out;
  putNumber(out, cases.size());
  for (const Case& c : cases) putText(out, encodeCase(c));
  return out;
}

int drawCases(const std::string& file, const Draw& draw) {
  const platform::ReadOnlyFile in(file);
  std::string bytes(in.ok() ? std::size_t(in.size()) : 0, '\0');
  if (!in.ok() || in.size() > MAX_CASES_FILE ||
      !in.read(0, reinterpret_cast<unsigned char*>(&bytes[0]), bytes.size()))
    return 2;
  std::size_t at = 0;
  std::uint64_t count;
  if (!takeNumber(bytes, at, bytes.size(), count)) return 2;
  platform::ChildOutput channel(platform::CHANNEL);
  for (std::uint64_t i = 0; i < count; ++i) {
    std::string text;
    if (!takeText(bytes, at, bytes.size(), text)) return 2;
    std::string sent;
    putText(sent, encodeChild(drawCase(decodeCase(text), draw)));
    if (!channel.write(sent.data(), sent.size())) return 2;
  }
  return 0;
}

DrawingReader::DrawingReader(const std::vector<Case>& cases, Judged judged)
    : m_cases(cases), m_judged(std::move(judged)) {}

bool DrawingReader::receive(const char* bytes, std::size_t size) {
  m_bytes.append(bytes, size);
  for (;;) {
    if (m_bytes.empty()) return true;
    if (m_next == m_cases.size()) return false;
    const Case& c = m_cases[m_next];
    // A length cut off may still come whole.
    std::size_t end = 0;
    while (end < m_bytes.size() && end < 10 && (m_bytes[end] & 0x80)) ++end;
    if (end == m_bytes.size()) return end < 10;
    std::size_t at = 0;
    std::uint64_t length;
    if (!takeNumber(m_bytes, at, maxCaseBytes(c), length)) return false;
    if (m_bytes.size() - at < length) return true;
    platform::ChildResult child;
    if (!decodeChild(m_bytes.substr(at, std::size_t(length)), maxDrawing(c) + 1,
                     child))
      return false;
    m_bytes.erase(0, at + std::size_t(length));
    m_judged(m_next, judgeDrawing(c, child), caseOutput(child));
    ++m_next;
  }
}

}  // namespace check
