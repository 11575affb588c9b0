#include "common/write_record.h"

#include <algorithm>

void WriteRecord::cleared(const Image& image) {
  if (&image != m_target) return;
  m_started = true;
  m_complete = true;
  m_width = image.width();
  m_height = image.height();
  m_calls.clear();
  m_writes.clear();
  m_pixelWrites = 0;
}

void WriteRecord::call(const Image& image, const char* name,
                       std::initializer_list<int> args, const rgba8& color) {
  if (!recording(image)) return;
  DOTLOOM_CHECK(args.size() <= MAX_ARGS);
  if (m_calls.size() == MAX_CALLS) {
    m_complete = false;
    return;
  }
  Call call{name,
            {},
            std::uint8_t(args.size()),
            color,
            std::uint32_t(m_writes.size())};
  std::copy(args.begin(), args.end(), call.args);
  m_calls.push_back(call);
}

namespace {

bool same(const rgba8& a, const rgba8& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

}  // namespace

void WriteRecord::write(const Image& image, unsigned x0, unsigned x1,
                        unsigned y, const rgba8& color) {
  if (!recording(image) || x1 < x0) return;
  if (m_writes.size() == MAX_WRITES || x1 >= m_width || y >= m_height) {
    m_complete = false;
    return;
  }
  if (m_calls.empty() || !same(m_calls.back().color, color)) {
    call(image, "unnamed", {}, color);
    if (!m_complete) return;
  }
  m_writes.push_back({x0, x1, y});
  m_pixelWrites += x1 - x0 + 1;
}

std::size_t WriteRecord::callOf(std::size_t index) const {
  // The last call whose first write is at or before `index`.
  const auto after = std::upper_bound(
      m_calls.begin(), m_calls.end(), index,
      [](std::size_t i, const Call& call) { return i < call.firstWrite; });
  return std::size_t(after - m_calls.begin()) - 1;
}

std::size_t WriteRecord::endOf(std::size_t call) const {
  return call + 1 < m_calls.size() ? m_calls[call + 1].firstWrite
                                   : m_writes.size();
}

std::string WriteRecord::text(const Call& call) {
  std::string text = call.name;
  text += '(';
  for (unsigned i = 0; i < call.argCount; ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(call.args[i]);
  }
  return text + ')';
}
