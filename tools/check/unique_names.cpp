#include "tools/check/unique_names.h"

namespace check {

std::string UniqueNames::claim(const std::string& name) {
  if (m_taken.insert(name).second) return name;
  // Counting on from the last number given keeps this linear: each number
  // is tried once per name, and a taken "NAME-N" blocks only NAME's N.
  unsigned& n = m_next.emplace(name, 2).first->second;
  for (;; ++n) {
    std::string numbered = name + "-" + std::to_string(n);
    if (m_taken.insert(numbered).second) {
      ++n;
      return numbered;
    }
  }
}

}  // namespace check
