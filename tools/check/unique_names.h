#pragma once

// Names made unique in the order they are claimed, for files that must
// not share a name: pictures of cases, folders of students.

#include <string>
#include <unordered_map>
#include <unordered_set>

namespace check {

class UniqueNames {
 public:
  // `name` itself when it is free, else "NAME-2", "NAME-3", ..., the
  // first that is free; it is taken from then on. Linear in the number of
  // claims, however many share a name.
  std::string claim(const std::string& name);

 private:
  std::unordered_set<std::string> m_taken;
  // The number to try next after each name claimed more than once.
  std::unordered_map<std::string, unsigned> m_next;
};

}  // namespace check
