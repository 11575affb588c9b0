#include "tools/check/sanitizer_report.h"

#include <algorithm>
#include <initializer_list>
#include <sstream>

#include "common/exercise/plain_text.h"

namespace check {

namespace {

// `text` up to the first of `ends`, or all of it.
std::string before(const std::string& text,
                   std::initializer_list<const char*> ends) {
  std::size_t end = text.size();
  // find gives npos, the largest size_t, for an ending that is absent, so min then leaves end as
  // it was.
  for (const char* e : ends) end = std::min(end, text.find(e));
  return text.substr(0, end);
}

// `line` without its leading spaces.
std::string trimmed(const std::string& line) {
  const std::size_t start = line.find_first_not_of(' ');
  return start == std::string::npos ? "" : line.substr(start);
}

}  // namespace

std::string sanitizerReport(const std::string& messages) {
  std::istringstream lines(messages);
  std::string line, report;
  bool inReport = false, access = false;
  while (std::getline(lines, line)) {
    if (!inReport) {
      const std::size_t error = line.find("ERROR: ");
      if (error != std::string::npos &&
          line.find("Sanitizer", error) != std::string::npos) {
        // "==123==ERROR: AddressSanitizer: ... on address 0x... at pc ..."
        report = before(line.substr(error + 7), {" at pc ", " (pc "});
        inReport = true;
      } else if (line.find("runtime error: ") != std::string::npos) {
        return printable(line);
      }
      continue;
    }
    const std::string text = trimmed(line);
    if (!access && (text.rfind("READ of size", 0) == 0 ||
                    text.rfind("WRITE of size", 0) == 0)) {
      report += " (" + before(text, {" at "}) + ")";
      access = true;
    } else if (text.rfind("#0 ", 0) == 0) {
      // The first frame numbered 0 closes the report, with or without " in ", so later stacks add
      // nothing.
      const std::size_t in = text.find(" in ");
      if (in != std::string::npos) report += " in " + text.substr(in + 4);
      break;
    }
  }
  return printable(report);
}

}  // namespace check
