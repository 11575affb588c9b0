#include "tools/check/summary.h"

#include <algorithm>
#include <cstring>

#include "tools/check/runner.h"

namespace check {

namespace {

// The window of the image the pictures show (see Picture).
Picture windowOf(const Case& c, const Judgement& j) {
  int xmin = j.width, xmax = -1, ymin = j.height, ymax = -1;
  const auto take = [&](int x, int y) {
    xmin = std::min(xmin, x), xmax = std::max(xmax, x);
    ymin = std::min(ymin, y), ymax = std::max(ymax, y);
  };
  for (const Call& call : c.calls) {
    const Box box = primitive(call.shape).bounds(call.args.data());
    take(box.x0, box.y0);
    take(box.x1, box.y1);
  }
  for (int y = 0; y < j.height; ++y)
    for (int x = 0; x < j.width; ++x)
      if (j.at(x, y) != Mark::empty) take(x, y);
  Picture p;
  p.x0 = std::max(0, xmin - MARGIN);
  p.y0 = std::max(0, ymin - MARGIN);
  p.width = std::min(j.width - 1, xmax + MARGIN) - p.x0 + 1;
  p.height = std::min(j.height - 1, ymax + MARGIN) - p.y0 + 1;
  const int side = std::max(p.width, p.height);
  p.scale = (side + Picture::MAX_CELLS - 1) / Picture::MAX_CELLS;
  return p;
}

void drawPicture(Picture& p, const Judgement& j) {
  const std::size_t cells = std::size_t(p.columns()) * std::size_t(p.rows());
  p.expected.assign(cells, 0);
  p.actual.assign(cells, Mark::empty);
  for (int y = p.y0; y < p.y0 + p.height; ++y)
    for (int x = p.x0; x < p.x0 + p.width; ++x) {
      // Row 0 is the highest y: with y0 = 10, height 4 and scale 1, y = 13 lands in row 0 and y =
      // 10 in row 3.
      const std::size_t row = std::size_t(p.y0 + p.height - 1 - y) / p.scale;
      const std::size_t cell =
          row * std::size_t(p.columns()) + std::size_t(x - p.x0) / p.scale;
      const std::size_t pixel =
          std::size_t(y) * std::size_t(j.width) + std::size_t(x);
      p.expected[cell] |= j.expected[pixel];
      // Where a cell covers several pixels the largest Mark value wins, so the order of that enum
      // decides what shows.
      p.actual[cell] = std::max(p.actual[cell], j.marks[pixel]);
    }
}

std::string pixels(std::size_t n) {
  return std::to_string(n) + (n == 1 ? " pixel" : " pixels");
}

}  // namespace

Summary summarize(const Case& c, const Judgement& j) {
  Summary s;
  s.missing = j.missing;
  s.extra = j.extra;
  s.twice = j.twice;
  s.message = j.message;
  for (int y = 0; y < j.height; ++y)
    for (int x = 0; x < j.width; ++x) {
      std::vector<Point>* list = nullptr;
      switch (j.at(x, y)) {
        case Mark::missing:
          list = &s.firstMissing;
          break;
        case Mark::extra:
          list = &s.firstExtra;
          break;
        case Mark::twice:
          list = &s.firstTwice;
          break;
        default:
          break;
      }
      if (list && list->size() < Summary::FIRST) list->push_back({x, y});
    }
  if (j.overwritten > 0)
    s.note = pixels(j.overwritten) +
             " written twice (allowed for lines and circles)";
  s.picture = windowOf(c, j);
  drawPicture(s.picture, j);
  return s;
}

Summary unjudged(const Case& c, const std::string& failure) {
  const Size size = imageFor(c);
  Summary s;
  s.failure = failure;
  const std::size_t pixels = std::size_t(size.width) * std::size_t(size.height);
  // Tested before judge does the costly work. A 2005 x 2005 image has 4020025 pixels, so it gets a
  // picture for up to 4 calls and none from 5 on.
  if (pixels * c.calls.size() > MAX_REDRAWN) return s;
  const Judgement nothing = judge(c, Counts(size.width, size.height));
  s.picture = windowOf(c, nothing);
  drawPicture(s.picture, nothing);
  // These marks came from fresh counts, not from what the calls drew; an empty actual is how
  // encode and decode tell such a picture.
  s.picture.actual.clear();
  return s;
}

namespace {

// Numbers as 8 bytes, strings and lists with their length first.
class Writer {
 public:
  void number(std::uint64_t n) {
    char bytes[8];
    // Lowest byte first, whatever the machine's own order: 258 becomes 2, 1 and six zeros.
    for (int i = 0; i < 8; ++i) bytes[i] = char((n >> (8 * i)) & 0xff);
    m_out.append(bytes, 8);
  }
  void text(const std::string& s) {
    number(s.size());
    m_out += s;
  }
  void points(const std::vector<Point>& list) {
    number(list.size());
    for (const Point& p : list) {
      number(std::uint64_t(std::uint32_t(p.x)));
      number(std::uint64_t(std::uint32_t(p.y)));
    }
  }
  template <class T>
  void cells(const std::vector<T>& list) {
    number(list.size());
    for (const T& cell : list) m_out += char(cell);
  }
  std::string take() { return std::move(m_out); }

 private:
  std::string m_out;
};

class Reader {
 public:
  explicit Reader(const std::string& in) : m_in(in) {}
  bool number(std::uint64_t& n, std::uint64_t most) {
    // m_at never passes the end, as each read checks before it advances, so this subtraction
    // cannot wrap.
    if (m_in.size() - m_at < 8) return false;
    n = 0;
    for (int i = 0; i < 8; ++i)
      n |= std::uint64_t(std::uint8_t(m_in[m_at + i])) << (8 * i);
    m_at += 8;
    return n <= most;
  }
  bool number(std::size_t& n) {
    std::uint64_t value;
    if (!number(value, std::uint64_t(1) << 40)) return false;
    n = std::size_t(value);
    return true;
  }
  bool number(int& n, int most) {
    std::uint64_t value;
    if (!number(value, std::uint64_t(most))) return false;
    n = int(value);
    return true;
  }
  bool text(std::string& s) {
    std::uint64_t size;
    if (!number(size, 4096) || m_in.size() - m_at < size) return false;
    s = m_in.substr(m_at, std::size_t(size));
    m_at += std::size_t(size);
    return true;
  }
  bool points(std::vector<Point>& list) {
    std::uint64_t size;
    // The length is checked before resize, so that broken bytes cannot ask for a huge list.
    if (!number(size, Summary::FIRST)) return false;
    list.resize(std::size_t(size));
    for (Point& p : list)
      if (!number(p.x, 1 << 30) || !number(p.y, 1 << 30)) return false;
    return true;
  }
  bool cells(std::vector<std::uint8_t>& list, std::size_t size, int most) {
    std::uint64_t n;
    // The length written must equal the cell count that the picture's own size gives, so that
    // expected and actual can be indexed alike.
    if (!number(n, size) || n != size || m_in.size() - m_at < n) return false;
    list.assign(m_in.begin() + long(m_at), m_in.begin() + long(m_at + n));
    m_at += n;
    return std::all_of(list.begin(), list.end(),
                       [&](std::uint8_t c) { return c <= most; });
  }
  bool done() const { return m_at == m_in.size(); }

 private:
  const std::string& m_in;
  std::size_t m_at = 0;
};

}  // namespace

std::string encode(const Summary& s) {
  Writer w;
  w.text(s.failure);
  w.number(s.missing);
  w.number(s.extra);
  w.number(s.twice);
  w.points(s.firstMissing);
  w.points(s.firstExtra);
  w.points(s.firstTwice);
  w.text(s.message);
  w.text(s.note);
  const Picture& p = s.picture;
  for (const int n : {p.x0, p.y0, p.width, p.height, p.scale})
    w.number(std::uint64_t(n));
  w.cells(p.expected);
  w.number(p.actual.empty() ? 0 : 1);
  if (!p.actual.empty()) w.cells(p.actual);
  return w.take();
}

bool decode(const std::string& bytes, Summary& s) {
  Reader r(bytes);
  constexpr int MOST = MAX_COORDINATE + 2 * MARGIN + 1;
  Picture& p = s.picture;
  std::size_t hasActual = 0;
  if (!(r.text(s.failure) && r.number(s.missing) && r.number(s.extra) &&
        r.number(s.twice) && r.points(s.firstMissing) &&
        r.points(s.firstExtra) && r.points(s.firstTwice) && r.text(s.message) &&
        r.text(s.note) && r.number(p.x0, MOST) && r.number(p.y0, MOST) &&
        r.number(p.width, MOST) && r.number(p.height, MOST) &&
        r.number(p.scale, MOST)))
    return false;
  // scale comes first because columns() and rows() divide by it. Width and height may be 0 only
  // together, which means no picture and no cells.
  if (p.scale < 1 || p.columns() > Picture::MAX_CELLS ||
      p.rows() > Picture::MAX_CELLS || (p.width == 0) != (p.height == 0))
    return false;
  const std::size_t cells = std::size_t(p.columns()) * std::size_t(p.rows());
  std::vector<std::uint8_t> actual;
  // Expected cells may be 0 or 1, and actual ones at most Mark::twice, which bounds the values
  // cast to Mark below.
  if (!r.cells(p.expected, cells, 1) || !r.number(hasActual) || hasActual > 1 ||
      (hasActual && !r.cells(actual, cells, int(Mark::twice))))
    return false;
  p.actual.clear();
  for (const std::uint8_t m : actual) p.actual.push_back(Mark(m));
  // Bytes left over after the last field also mean that this is no summary.
  return r.done();
}

}  // namespace check
