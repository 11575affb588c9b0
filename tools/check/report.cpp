#include "tools/check/report.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <stdexcept>

#include "common/image.h"
#include "external/filesystem/path.h"

namespace check {

bool Verdict::pass() const {
  if (!outcome.failure.empty()) return false;
  return std::all_of(judgements.begin(), judgements.end(),
                     [](const Judgement& j) { return j.pass(); });
}

Verdict judge(const Case& c, const Outcome& outcome) {
  Verdict v{c, outcome, {}};
  if (outcome.failure.empty())
    for (std::size_t i = 0; i < c.calls.size(); ++i)
      v.judgements.push_back(
          judge(expectationOf(c.calls[i]), outcome.written[i]));
  return v;
}

Pictures picturesOf(const Verdict& v) {
  std::vector<Point> expected, all;
  if (v.judgements.empty()) {
    for (const Call& call : v.c.calls)
      for (const Slot& slot : expectationOf(call)) expected.push_back(slot[0]);
  } else {
    for (const Judgement& j : v.judgements) {
      expected.insert(expected.end(), j.expected.begin(), j.expected.end());
      all.insert(all.end(), j.extra.begin(), j.extra.end());
    }
  }
  all.insert(all.end(), expected.begin(), expected.end());
  for (const Call& call : v.c.calls) {
    const std::vector<int>& a = call.args;
    if (call.shape == Shape::circle) {
      all.push_back({a[0] - a[2], a[1] - a[2]});
      all.push_back({a[0] + a[2], a[1] + a[2]});
    } else {
      for (std::size_t i = 0; i + 1 < a.size(); i += 2)
        all.push_back({a[i], a[i + 1]});
    }
  }
  int xmin = all[0].x, xmax = all[0].x, ymin = all[0].y, ymax = all[0].y;
  for (const Point& p : all) {
    xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
    ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
  }
  const Size image = imageFor(v.c);
  Pictures pictures;
  pictures.x0 = std::max(0, xmin - MARGIN);
  pictures.y0 = std::max(0, ymin - MARGIN);
  pictures.width = std::min(image.width - 1, xmax + MARGIN) - pictures.x0 + 1;
  pictures.height = std::min(image.height - 1, ymax + MARGIN) - pictures.y0 + 1;
  const auto row = [&](const Point& p) {
    return std::size_t(pictures.y0 + pictures.height - 1 - p.y);
  };
  const auto column = [&](const Point& p) {
    return std::size_t(p.x - pictures.x0);
  };
  pictures.expected.assign(std::size_t(pictures.height),
                           std::vector<bool>(std::size_t(pictures.width)));
  for (const Point& p : expected) pictures.expected[row(p)][column(p)] = true;
  if (v.judgements.empty()) return pictures;

  pictures.actual.assign(
      std::size_t(pictures.height),
      std::vector<Mark>(std::size_t(pictures.width), Mark::empty));
  // A pixel one call has wrong stays wrong whatever the other calls did.
  const auto mark = [&](const std::vector<Point>& points, Mark m) {
    for (const Point& p : points) {
      Mark& at = pictures.actual[row(p)][column(p)];
      at = std::max(at, m);
    }
  };
  for (const Judgement& j : v.judgements) {
    mark(j.right, Mark::right);
    mark(j.missing, Mark::missing);
    mark(j.extra, Mark::extra);
  }
  return pictures;
}

namespace {

char symbol(Mark m) {
  switch (m) {
    case Mark::right:
      return '#';
    case Mark::missing:
      return '?';
    case Mark::extra:
      return '!';
    default:
      return '.';
  }
}

std::vector<std::string> expectedRows(const Pictures& p) {
  std::vector<std::string> rows;
  for (const auto& row : p.expected) {
    std::string text;
    for (bool on : row) text += on ? '#' : '.';
    rows.push_back(text);
  }
  return rows;
}

std::vector<std::string> actualRows(const Pictures& p) {
  std::vector<std::string> rows;
  for (const auto& row : p.actual) {
    std::string text;
    for (Mark m : row) text += symbol(m);
    rows.push_back(text);
  }
  return rows;
}

// Wider pictures than this go one above the other.
constexpr int SIDE_BY_SIDE_COLUMNS = 160;
// Larger ones are left to the PNG files of --out.
constexpr int MAX_PRINTED = 200;

void printRows(std::ostream& out, const Pictures& p,
               const std::vector<std::vector<std::string>>& columns,
               const std::vector<std::string>& headings) {
  out << "     y";
  for (std::size_t i = 0; i < columns.size(); ++i) {
    out << "  " << headings[i];
    if (i + 1 < columns.size())
      out << std::string(
          std::size_t(std::max(0, p.width - int(headings[i].size()))), ' ');
  }
  out << "\n";
  for (int r = 0; r < p.height; ++r) {
    out << std::setw(6) << p.y0 + p.height - 1 - r;
    for (const auto& rows : columns) out << "  " << rows[std::size_t(r)];
    out << "\n";
  }
  out << "     x  " << p.x0 << " ... " << p.x0 + p.width - 1 << "\n";
}

}  // namespace

void report(std::ostream& out, const Verdict& v) {
  out << (v.pass() ? "PASS " : "FAIL ") << v.c.label << ": " << describe(v.c)
      << "\n";
  if (v.pass()) return;
  const Pictures p = picturesOf(v);
  const bool printable = p.width <= MAX_PRINTED && p.height <= MAX_PRINTED;
  if (!v.outcome.failure.empty()) {
    out << "  " << v.outcome.failure << "\n";
    if (printable) printRows(out, p, {expectedRows(p)}, {"expected"});
    return;
  }
  std::size_t missing = 0, extra = 0;
  for (const Judgement& j : v.judgements) {
    missing += j.missing.size();
    extra += j.extra.size();
  }
  out << "  " << missing << " missing, " << extra
      << " extra (# right, ? missing, ! extra)\n";
  if (!printable) {
    out << "  (" << p.width << " x " << p.height
        << " pixels: too large to print; --out DIR draws them)\n";
  } else if (2 * p.width + 10 <= SIDE_BY_SIDE_COLUMNS) {
    printRows(out, p, {expectedRows(p), actualRows(p)}, {"expected", "actual"});
  } else {
    printRows(out, p, {expectedRows(p)}, {"expected"});
    printRows(out, p, {actualRows(p)}, {"actual"});
  }
}

namespace {

// Each pixel an 8 x 8 block; pictures of more than 256 pixels across get
// smaller blocks, so that no file is more than 2048 pixels across.
constexpr unsigned BLOCK = 8, MAX_SIDE = 2048;
const rgba8 WHITE{255, 255, 255, 255}, BLACK{0, 0, 0, 255};
const rgba8 MISSING{40, 110, 230, 255}, EXTRA{220, 30, 30, 255};

// Image::save writes row 0 on top, which is here the picture's highest
// row.
template <class ColourOf>
Image blocks(const Pictures& p, ColourOf colourOf) {
  const unsigned side = unsigned(std::max(p.width, p.height));
  const unsigned block = std::max(1u, std::min(BLOCK, MAX_SIDE / side));
  Image image(unsigned(p.width) * block, unsigned(p.height) * block);
  for (unsigned y = 0; y < image.height(); ++y)
    for (unsigned x = 0; x < image.width(); ++x)
      image.put(x, y, colourOf(y / block, x / block));
  return image;
}

std::string html(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

bool writePictures(const std::string& folder,
                   const std::vector<Verdict>& verdicts, std::string& error) {
  std::error_code code;
  std::filesystem::create_directories(folder, code);
  if (code) {
    error = "unable to create " + folder + ": " + code.message();
    return false;
  }
  std::ostringstream page;
  page << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
          "<title>dotloom-check</title><style>"
          "body{font-family:sans-serif} img{image-rendering:pixelated;"
          "border:1px solid #999} td{vertical-align:top;padding:4px}"
          "</style></head><body>\n<h1>dotloom-check</h1>\n";
  std::size_t failed = 0;
  try {
    for (std::size_t i = 0; i < verdicts.size(); ++i) {
      const Verdict& v = verdicts[i];
      if (v.pass()) continue;
      ++failed;
      const std::string& stem = v.c.picture;
      const Pictures p = picturesOf(v);
      const auto file = [&](const std::string& kind) {
        return filesystem::path(
            (folder + "/" + stem + "-" + kind + ".png").c_str());
      };
      blocks(p, [&](unsigned r, unsigned c) {
        return p.expected[r][c] ? BLACK : WHITE;
      }).save(file("expected"));
      page << "<h2>" << html(v.c.label + ": " + describe(v.c)) << "</h2>\n";
      if (!v.outcome.failure.empty()) {
        page << "<p>" << html(v.outcome.failure) << "</p>\n"
             << "<table><tr><td>expected<br><img src=\"" << stem
             << "-expected.png\"></td></tr></table>\n";
        continue;
      }
      blocks(p, [&](unsigned r, unsigned c) {
        return p.actual[r][c] == Mark::right || p.actual[r][c] == Mark::extra
                   ? BLACK
                   : WHITE;
      }).save(file("actual"));
      blocks(p, [&](unsigned r, unsigned c) {
        switch (p.actual[r][c]) {
          case Mark::right:
            return BLACK;
          case Mark::missing:
            return MISSING;
          case Mark::extra:
            return EXTRA;
          default:
            return WHITE;
        }
      }).save(file("difference"));
      page << "<table><tr>";
      for (const char* kind : {"expected", "actual", "difference"})
        page << "<td>" << kind << "<br><img src=\"" << stem << "-" << kind
             << ".png\"></td>";
      page << "</tr></table>\n";
    }
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  page << "<p>" << verdicts.size() - failed << " passed, " << failed
       << " failed. In the difference: black right, <span style=\"color:rgb("
          "40,110,230)\">blue missing</span>, <span style=\"color:rgb(220,30,"
          "30)\">red extra</span>.</p>\n</body></html>\n";
  const std::string index = folder + "/index.html";
  std::ofstream out(index, std::ios::binary | std::ios::trunc);
  out << page.str();
  out.close();
  if (!out) {
    error = "unable to write " + index;
    return false;
  }
  return true;
}

}  // namespace check
