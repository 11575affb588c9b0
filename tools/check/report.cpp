#include "tools/check/report.h"

#include <algorithm>
#include <filesystem>
#include <iomanip>
#include <sstream>
#include <stdexcept>

#include "common/exercise/plain_text.h"
#include "common/image.h"
#include "tools/check/out_files.h"
#include "tools/check/text_escape.h"

namespace check {

bool Verdict::pass() const {
  const Summary& s = summary;
  return s.failure.empty() && s.missing == 0 && s.extra == 0 && s.twice == 0;
}

namespace {

// These characters are spelled out again in `LEGEND`; change both together. An empty cell falls to
// the default.
char symbol(Mark m) {
  switch (m) {
    case Mark::right:
      return '#';
    case Mark::missing:
      return '?';
    case Mark::extra:
      return '!';
    case Mark::twice:
      return '2';
    default:
      return '.';
  }
}

const char* const LEGEND = "# right, ? missing, ! extra, 2 written twice";

// The picture's cells as rows of text, one character per cell.
template <class SymbolOf>
std::vector<std::string> rowsOf(const Picture& p, SymbolOf symbolOf) {
  // Cells are stored row by row: with 5 columns, row 2, column 3 is cell 13. The casts make the
  // product `std::size_t` rather than `int`.
  std::vector<std::string> rows;
  for (int r = 0; r < p.rows(); ++r) {
    std::string text;
    for (int c = 0; c < p.columns(); ++c)
      text +=
          symbolOf(std::size_t(r) * std::size_t(p.columns()) + std::size_t(c));
    rows.push_back(text);
  }
  return rows;
}

std::vector<std::string> expectedRows(const Picture& p) {
  return rowsOf(p,
                [&](std::size_t cell) { return p.expected[cell] ? '#' : '.'; });
}

std::vector<std::string> actualRows(const Picture& p) {
  return rowsOf(p, [&](std::size_t cell) { return symbol(p.actual[cell]); });
}

// Under the picture: a tick under every column whose x is a multiple of
// 5, and below it that x, where it fits.
constexpr int LABEL_EVERY = 5;
std::vector<std::string> columnLabels(const Picture& p) {
  std::string ticks(std::size_t(p.width), ' '), labels = ticks;
  int free = 0;  // the first column a label may start in
  for (int i = 0; i < p.width; ++i) {
    const int x = p.x0 + i;
    // The remainder is 0 for negative multiples of 5 too, so columns left of x = 0 are labelled
    // the same way.
    if (x % LABEL_EVERY != 0) continue;
    ticks[std::size_t(i)] = '|';
    const std::string number = std::to_string(x);
    // A number that would touch the previous one or run past the right edge is dropped, but its
    // tick stays. With x0 = 8 and width 8, ticks stand at columns 2 and 7; "10" is written at 2,
    // while "15" would need column 8 and is left out.
    if (i < free || i + int(number.size()) > p.width) continue;
    labels.replace(std::size_t(i), number.size(), number);
    free = i + int(number.size()) + 1;
  }
  return {ticks, labels};
}

// Wider pictures than this go one above the other.
constexpr int SIDE_BY_SIDE_COLUMNS = 160;
// Larger ones are left to the PNG files of --out.
constexpr int MAX_PRINTED = 200;

void printRows(std::ostream& out, const Picture& p,
               const std::vector<std::vector<std::string>>& columns,
               const std::vector<std::string>& headings) {
  // Six characters, as wide as the `setw(6)` row numbers below. Each heading but the last is
  // padded to the picture's width so that the next starts above its own picture; `max` keeps a
  // heading longer than the picture from giving a negative count.
  out << "     y";
  for (std::size_t i = 0; i < columns.size(); ++i) {
    out << "  " << headings[i];
    if (i + 1 < columns.size())
      out << std::string(
          std::size_t(std::max(0, p.width - int(headings[i].size()))), ' ');
  }
  out << "\n";
  for (int r = 0; r < p.height; ++r) {
    // Rows are printed from the highest y down: with y0 = 10 and height 10 the first is 19 and the
    // last 10.
    out << std::setw(6) << p.y0 + p.height - 1 - r;
    for (const auto& rows : columns) out << "  " << rows[std::size_t(r)];
    out << "\n";
  }
  const std::vector<std::string> labels = columnLabels(p);
  for (std::size_t line = 0; line < labels.size(); ++line) {
    std::string text = line == 0 ? "      " : "     x";
    for (std::size_t i = 0; i < columns.size(); ++i)
      text += "  " + labels[line];
    // Trims trailing blanks. A tick line without ticks (x from 6 to 8, say) is all blanks:
    // `find_last_not_of` gives npos, npos + 1 wraps to 0 and the whole text is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    out << text << "\n";
  }
}

// "  missing: (13, 19), (12, 18) and 7 more".
void printFirst(std::ostream& out, const char* kind,
                const std::vector<Point>& first, std::size_t count) {
  // `first` may hold fewer points than `count`: 2 points of 9 end in "and 7 more". The comparison
  // below also keeps the unsigned subtraction from wrapping.
  if (count == 0) return;
  out << "  " << kind << ":";
  for (std::size_t i = 0; i < first.size(); ++i)
    out << (i ? ", " : " ") << text(first[i]);
  if (count > first.size()) out << " and " << count - first.size() << " more";
  out << "\n";
}

// The command that opens a failed case's first call in the window's
// playground, where its points can be dragged: "dotloom --case
// "line(10, 10, 13, 19)"". None for a case whose calls did not all
// return: the window would hang or end on it as the child did.
std::string windowCommand(const Verdict& v) {
  if (v.pass() || !v.summary.failure.empty() || v.c.calls.empty()) return "";
  std::string command =
      "dotloom --case \"" + describe(v.c.calls.front()) + "\"";
  if (v.c.calls.size() > 1)
    command +=
        " (the first of its " + std::to_string(v.c.calls.size()) + " calls)";
  return command;
}

}  // namespace

void report(std::ostream& out, const Verdict& v) {
  const Summary& s = v.summary;
  // A label, a learner's messages and a child's stderr may hold any
  // bytes; the terminal sees their control characters as text.
  out << (v.pass() ? "PASS " : "FAIL ") << printable(v.c.label) << ": "
      << describe(v.c) << "\n";
  const auto note = [&] {
    if (!s.note.empty()) out << "  note: " << printable(s.note) << "\n";
  };
  if (v.pass()) return note();
  const Picture& p = s.picture;
  const bool printed = p.width > 0 && p.scale == 1 && p.width <= MAX_PRINTED &&
                       p.height <= MAX_PRINTED;
  if (!s.failure.empty()) {
    out << "  " << printable(s.failure) << "\n";
    if (printed) printRows(out, p, {expectedRows(p)}, {"expected"});
    return;
  }
  if (!s.message.empty()) out << "  " << printable(s.message) << "\n";
  out << "  " << s.missing << " missing, " << s.extra << " extra";
  if (!mayWriteTwice(v.c.shape)) out << ", " << s.twice << " written twice";
  out << " (" << LEGEND << ")\n";
  note();
  if (!printed) {
    out << "  (" << p.width << " x " << p.height
        << " pixels: too large to print; --out DIR draws them)\n";
  } else if (2 * p.width + 10 <= SIDE_BY_SIDE_COLUMNS) {
    printRows(out, p, {expectedRows(p), actualRows(p)}, {"expected", "actual"});
  } else {
    printRows(out, p, {expectedRows(p)}, {"expected"});
    printRows(out, p, {actualRows(p)}, {"actual"});
  }
  printFirst(out, "missing", s.firstMissing, s.missing);
  printFirst(out, "extra", s.firstExtra, s.extra);
  printFirst(out, "written twice", s.firstTwice, s.twice);
  out << "  in the window: " << windowCommand(v) << "\n";
}

void reportOutput(std::ostream& out, const std::string& output) {
  if (output.empty()) return;
  out << "  output:\n";
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    out << "    " << printable(output.substr(start, end - start)) << "\n";
    start = end + 1;
  }
}

namespace {

// Each cell an 8 x 8 block; pictures of more than 256 cells across get
// smaller blocks, so that no file is more than 2048 pixels across.
constexpr unsigned BLOCK = 8, MAX_SIDE = 2048;

// "rgb(40,110,230)", for the page's legend.
std::string cssColor(Mark m) {
  const rgba8 c = markColor(m);
  return "rgb(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," +
         std::to_string(c.b) + ")";
}

// PNG files have row 0 on top, which is here the picture's highest row.
template <class ColourOf>
void writeBlocks(const std::string& path, const Picture& p, ColourOf colourOf) {
  const unsigned side = unsigned(std::max(p.columns(), p.rows()));
  // A picture 256 cells across gets blocks of 8, one of 300 gets 2048 / 300 = 6 and is 1800 pixels
  // across. `side` must not be 0; the caller returns early for a picture of width 0. `max` keeps
  // the block at 1 when the quotient is 0.
  const unsigned block = std::max(1u, std::min(BLOCK, MAX_SIDE / side));
  Image image(unsigned(p.columns()) * block, unsigned(p.rows()) * block);
  for (unsigned y = 0; y < image.height(); ++y)
    for (unsigned x = 0; x < image.width(); ++x)
      image.put(x, y,
                colourOf(std::size_t(y / block) * std::size_t(p.columns()) +
                         x / block));
  writeOutFile(path, image.toPng());
}

}  // namespace

bool writeCasePictures(const std::string& folder, Verdict& v,
                       std::string& error) {
  Picture& p = v.summary.picture;
  if (v.pass() || p.width == 0 || p.expected.empty()) return true;
  std::error_code code;
  std::filesystem::create_directories(std::filesystem::u8path(folder), code);
  if (code) {
    error = "unable to create " + folder + ": " + code.message();
    return false;
  }
  const auto file = [&](const std::string& kind) {
    return folder + "/" + v.c.picture + "-" + kind + ".png";
  };
  try {
    // Black and white: the marks of a right pixel and an empty one.
    writeBlocks(file("expected"), p, [&](std::size_t cell) {
      return markColor(p.expected[cell] ? Mark::right : Mark::empty);
    });
    if (v.summary.failure.empty()) {
      writeBlocks(file("actual"), p, [&](std::size_t cell) {
        const Mark m = p.actual[cell];
        return markColor(m == Mark::empty || m == Mark::missing ? Mark::empty
                                                                : Mark::right);
      });
      writeBlocks(file("difference"), p,
                  [&](std::size_t cell) { return markColor(p.actual[cell]); });
    }
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  p.expected.clear();
  p.expected.shrink_to_fit();
  p.actual.clear();
  p.actual.shrink_to_fit();
  return true;
}

bool writePictures(const std::string& folder, std::vector<Verdict>& verdicts,
                   std::string& error, const std::string& output) {
  std::error_code code;
  std::filesystem::create_directories(std::filesystem::u8path(folder), code);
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
  for (Verdict& v : verdicts) {
    if (v.pass()) continue;
    ++failed;
    if (!writeCasePictures(folder, v, error)) return false;
    const std::string& stem = v.c.picture;
    const Picture& p = v.summary.picture;
    page << "<h2>" << htmlText(v.c.label + ": " + describe(v.c)) << "</h2>\n";
    if (p.width == 0) {
      page << "<p>" << htmlText(v.summary.failure)
           << " (too large to draw again)</p>\n";
      continue;
    }
    if (p.scale > 1)
      page << "<p>Each cell " << p.scale << " x " << p.scale
           << " pixels, showing the most telling of them.</p>\n";
    if (!v.summary.failure.empty()) {
      page << "<p>" << htmlText(v.summary.failure) << "</p>\n"
           << "<table><tr><td>expected<br><img src=\"" << stem
           << "-expected.png\"></td></tr></table>\n";
      continue;
    }
    page << "<p>" << htmlText(v.summary.message) << "</p>\n"
         << "<p>In the window: <code>" << htmlText(windowCommand(v))
         << "</code></p>\n";
    page << "<table><tr>";
    for (const char* kind : {"expected", "actual", "difference"})
      page << "<td>" << kind << "<br><img src=\"" << stem << "-" << kind
           << ".png\"></td>";
    page << "</tr></table>\n";
  }
  page << "<p>" << verdicts.size() - failed << " passed, " << failed
       << " failed. In the difference: black right, <span style=\"color:"
       << cssColor(Mark::missing) << "\">blue missing</span>, <span style=\""
       << "color:" << cssColor(Mark::extra) << "\">red extra</span>, <span "
       << "style=\"color:" << cssColor(Mark::twice) << "\">orange written "
       << "twice</span>.</p>\n";
  if (!output.empty())
    page << "<h2>output</h2>\n<p>What the program printed, which changes "
            "nothing of its verdicts.</p>\n<pre>"
         << htmlText(output) << "</pre>\n";
  page << "</body></html>\n";
  try {
    writeOutFile(folder + "/index.html", page.str());
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  return true;
}

}  // namespace check
