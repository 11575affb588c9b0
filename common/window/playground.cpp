#include "common/window/playground.h"

#include <cmath>

#include "common/exercise/expected_picture.h"
#include "common/exercise/judge.h"
#include "common/exercise/primitive_table.h"
#include "common/rasterizer2d.h"
#include "common/record/record_views.h"
#include "common/record/write_record.h"

namespace {

const char* const DASH = " \u2014 ";

}  // namespace

Playground::Playground() = default;
Playground::~Playground() = default;

void Playground::start(check::Shape shape, unsigned width, unsigned height) {
  const int w = int(width), h = int(height);
  m_shape = shape;
  switch (shape) {
    case check::Shape::line:
    case check::Shape::rectangle:
      m_handles = {{w / 4, h / 3}, {3 * w / 4, 2 * h / 3}};
      break;
    case check::Shape::triangle:
      m_handles = {{w / 4, h / 4}, {3 * w / 4, h / 3}, {w / 2, 3 * h / 4}};
      break;
    case check::Shape::circle:
      m_handles = {{w / 2, h / 2}, {w / 2 + std::min(w, h) / 4, h / 2}};
      break;
  }
  // An image too small for the circle gets a dot.
  if (!fits(call(), width, height)) m_handles.back() = m_handles.front();
}

bool Playground::open(const check::Call& call, unsigned width,
                      unsigned height) {
  if (!fits(call, width, height)) return false;
  const std::vector<int>& a = call.args;
  m_shape = call.shape;
  m_handles.clear();
  if (call.shape == check::Shape::circle) {
    m_handles = {{a[0], a[1]}, {a[0] + a[2], a[1]}};
  } else {
    for (std::size_t i = 0; i + 1 < a.size(); i += 2)
      m_handles.push_back({a[i], a[i + 1]});
  }
  return true;
}

check::Call Playground::call() const {
  check::Call c{m_shape, {}};
  if (m_shape == check::Shape::circle) {
    const check::Point& m = m_handles[0];
    const check::Point& on = m_handles[1];
    const int r = int(std::lround(std::hypot(on.x - m.x, on.y - m.y)));
    c.args = {m.x, m.y, r};
  } else {
    for (const check::Point& p : m_handles) {
      c.args.push_back(p.x);
      c.args.push_back(p.y);
    }
  }
  return c;
}

int Playground::handleAt(const check::Point& p) const {
  for (int i = int(m_handles.size()) - 1; i >= 0; --i)
    if (m_handles[std::size_t(i)] == p) return i;
  return -1;
}

bool Playground::move(int handle, const check::Point& p) {
  if (handle < 0 || std::size_t(handle) >= m_handles.size()) return false;
  const check::Point before = m_handles[std::size_t(handle)];
  m_handles[std::size_t(handle)] = p;
  if (fits(call(), m_width, m_height)) return true;
  m_handles[std::size_t(handle)] = before;
  return false;
}

bool Playground::fits(const check::Call& call, unsigned width,
                      unsigned height) const {
  // The primitive's box holds its points and every pixel the definition
  // writes; inside the picture, a correct primitive stays inside.
  const auto inside = [&](const check::Point& p) {
    return p.x >= 0 && p.y >= 0 && unsigned(p.x) < width &&
           unsigned(p.y) < height;
  };
  const std::vector<int>& a = call.args;
  if (call.shape == check::Shape::circle && a[2] < 0) return false;
  const check::Box box = check::primitive(call.shape).bounds(a.data());
  return inside({box.x0, box.y0}) && inside({box.x1, box.y1});
}

void Playground::draw(unsigned width, unsigned height) {
  if (width != m_width || height != m_height) {
    m_width = width;
    m_height = height;
    if (m_handles.empty() || !fits(call(), width, height))
      start(m_shape, width, height);
  }
  m_target.resize(width, height);
  if (!m_record) m_record = std::make_unique<WriteRecord>(m_target);
  m_record->restart();
  // Held, or with no picture to draw in, nothing of the exercise runs.
  const bool drawn = !m_held && width != 0 && height != 0;
  {
    const Rasterizer2D::Recording recording(*m_record);
    Rasterizer2D rast(m_target);
    rast.clear();
    rast.color(0, 0, 0);
    const check::Call c = call();
    if (drawn) check::primitive(c.shape).draw(rast, c.args.data());
  }
  m_history = std::make_unique<WriteHistory>(*m_record);
  m_difference.reset();
  if (!drawn) {
    // The definition's pixels, all missing, as the difference shows them.
    m_picture = Image(width, height);
    if (width && height)
      for (const check::Slot& slot : check::expectationOf(call()))
        m_picture.put(unsigned(slot.front().x), unsigned(slot.front().y),
                      check::markColor(check::Mark::missing));
    return;
  }
  m_difference = std::make_unique<Difference>(*m_record, *m_history);
  m_picture = m_difference->image();
}

std::string Playground::title() const {
  std::string title = "dotloom" + std::string(DASH) +
                      "playground: " + check::describe(call()) + DASH;
  if (!m_difference) return title + "not drawn: it wrote outside the image";
  title += std::to_string(m_difference->missing()) + " missing, " +
           std::to_string(m_difference->extra()) + " extra";
  if (!check::mayWriteTwice(m_shape))
    title += ", " + std::to_string(m_difference->twice()) + " written twice";
  return title;
}

std::string Playground::readout(const check::Point& p) const {
  std::string text =
      "x " + std::to_string(p.x) + ", y " + std::to_string(p.y) + DASH;
  const bool inside = p.x >= 0 && p.y >= 0 &&
                      unsigned(p.x) < m_picture.width() &&
                      unsigned(p.y) < m_picture.height();
  if (m_difference && inside) {
    // As the difference view reads it: a wrong pixel with the judge's
    // reason, any other with how often it was written.
    const unsigned x = unsigned(p.x), y = unsigned(p.y);
    const std::string verdict = m_difference->verdict(x, y);
    if (!verdict.empty()) return text + verdict;
    const std::uint32_t n = m_history->count(x, y);
    text += n == 0   ? "not written"
            : n == 1 ? "written once"
                     : "written " + std::to_string(n) + " times";
    text += DASH;
  }
  return text + "the definition: " + check::definitionAt({call()}, p);
}
