/*
 * Checks how path text is split into components, marked absolute and rendered again under the
 * Windows and POSIX conventions. A table drives most of it: each row is parsed by a subclass that
 * exposes the parsed state, then rendered both ways. The other tests cover reusing one object for
 * a second value and the convention applied when none is given.
 */
#include "external/filesystem/path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using filesystem::native_path;
using filesystem::path_type;
using filesystem::posix_path;
using filesystem::windows_path;

namespace {

// Exposes the parsed state, which the class keeps to itself.
class ParsedPath : public filesystem::path {
 public:
  // The base starts from an empty string because its one-argument constructor parses in the
  // platform's convention; set() then applies the requested one.
  ParsedPath(const std::string& text, path_type type) : path("") {
    set(text, type);
  }
  const std::vector<std::string>& components() const { return m_path; }
  bool absolute() const { return m_absolute; }
  path_type type() const { return m_type; }
};

struct Case {
  std::string text;
  path_type type;
  std::vector<std::string> components;
  bool absolute;
  std::string asWindows, asPosix;
};

std::string name(path_type type) {
  return type == windows_path ? "windows_path" : "posix_path";
}

}  // namespace

TEST(Path, ParsesAndRendersInBothConventions) {
  // The convention used for parsing decides whether a leading slash survives, while the one passed
  // to str() picks the separator. So "/usr/lib" parsed as Windows loses its slash even in POSIX
  // form, and "/usr//lib/" parsed as POSIX keeps it in "/usr\lib". Empty text gives one empty
  // component, but "/" gives none.
  const std::vector<Case> cases = {
      {"C:/a\\b", windows_path, {"C:", "a", "b"}, true, "C:\\a\\b", "C:/a/b"},
      {"/usr//lib/", posix_path, {"usr", "lib"}, true, "/usr\\lib", "/usr/lib"},
      {"/usr/lib", windows_path, {"usr", "lib"}, false, "usr\\lib", "usr/lib"},
      {"a", posix_path, {"a"}, false, "a", "a"},
      {"a", windows_path, {"a"}, false, "a", "a"},
      {"", posix_path, {""}, false, "", ""},
      {"", windows_path, {""}, false, "", ""},
      {"/", posix_path, {}, true, "/", "/"},
      {"//", posix_path, {}, true, "/", "/"},
      {"/", windows_path, {}, false, "", ""},
      {"//", windows_path, {}, false, "", ""},
      // A letter and a colon are enough to count as absolute.
      {"c:rel", windows_path, {"c:rel"}, true, "c:rel", "c:rel"},
      {"C:", windows_path, {"C:"}, true, "C:", "C:"},
      {"1:/x", windows_path, {"1:", "x"}, false, "1:\\x", "1:/x"},
      {"\\\\server\\share",
       windows_path,
       {"server", "share"},
       false,
       "server\\share",
       "server/share"},
      // Only the slash separates POSIX components.
      {"a/b\\c", posix_path, {"a", "b\\c"}, false, "a\\b\\c", "a/b\\c"},
      // No normalisation.
      {"./x/../y",
       posix_path,
       {".", "x", "..", "y"},
       false,
       ".\\x\\..\\y",
       "./x/../y"},
      {"a//b\\\\c/", windows_path, {"a", "b", "c"}, false, "a\\b\\c", "a/b/c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\" as " + name(c.type));
    const ParsedPath parsed(c.text, c.type);
    EXPECT_EQ(parsed.components(), c.components);
    EXPECT_EQ(parsed.absolute(), c.absolute);
    EXPECT_EQ(parsed.str(windows_path), c.asWindows);
    EXPECT_EQ(parsed.str(posix_path), c.asPosix);
  }
}

TEST(Path, SetReplacesTheWholeValue) {
  // The first value is absolute with other components, so anything left over from it would show
  // below.
  ParsedPath parsed("/usr/lib", posix_path);
  parsed.set("x\\y", windows_path);
  EXPECT_EQ(parsed.type(), windows_path);
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(parsed.components(), (std::vector<std::string>{"x", "y"}));
  EXPECT_FALSE(parsed.absolute());
  EXPECT_EQ(parsed.str(posix_path), "x/y");
}

// Windows builds parse and render in the Windows convention, every other
// platform in the POSIX one.
TEST(Path, CStringIsParsedInTheNativeConvention) {
#if defined(_WIN32)
  const path_type platform = windows_path;
#else
  const path_type platform = posix_path;
#endif
  EXPECT_EQ(native_path, platform);
  // "a\b" tells the conventions apart: its POSIX form is "a/b" if parsed as Windows, but stays
  // "a\b" if parsed as POSIX.
  for (const char* text : {"x/y", "/usr//lib/", "C:/a\\b", "a\\b", ""}) {
    SCOPED_TRACE(text);
    const filesystem::path fromCString(text);
    const ParsedPath parsed(text, platform);
    for (const path_type type : {windows_path, posix_path})
      EXPECT_EQ(fromCString.str(type), parsed.str(type)) << name(type);
  }
}
