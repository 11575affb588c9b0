// Rasterizer2D but for the primitives' bodies (common/rasterizer2d.cpp, the
// exercise): making one, its colour and clear, and how each primitive call
// and its writes reach the record in use.
#include <cstdint>

#include "common/rasterizer2d.h"

Primitives2D::Primitives2D(Image& image)
    : m_image(image), m_color{0, 0, 0, 255}, m_colorWord(colorWord(m_color)) {}

void Rasterizer2D::clear() {
  m_image.clear();
  if (s_recordInUse) s_recordInUse->cleared(m_image);
}

namespace {

// Out-of-range intensities (and NaN) are pinned to [0, 1] so that the
// conversion to a byte is always defined.
std::uint8_t channel(float value) {
  const float v = value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
  return std::uint8_t(255.0f * v);
}

}  // namespace

void Primitives2D::color(float r, float g, float b) {
  m_color = {channel(r), channel(g), channel(b), 255};
  m_colorWord = colorWord(m_color);
  if (m_sink) m_sink->recolored(m_color);
}

Rasterizer2D::Recording::Recording(WriteRecord& record)
    : m_previous(s_recordInUse) {
  s_recordInUse = &record;
}

Rasterizer2D::Recording::~Recording() { s_recordInUse = m_previous; }

bool Rasterizer2D::begin(const char* name, std::initializer_list<int> args,
                         std::uint32_t& outerColor) {
  if (!s_recordInUse->begin(m_image, name, args, m_color, outerColor))
    return false;
  m_sink = s_recordInUse;
  return true;
}

void Rasterizer2D::end(WriteRecord* outer, std::uint32_t outerColor) {
  m_sink->end(outerColor);
  m_sink = outer;
}

float orient2d(float ax, float ay, float bx, float by, float cx, float cy) {
  return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}
