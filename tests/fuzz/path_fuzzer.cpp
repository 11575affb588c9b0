// filesystem::path::set and str in both conventions on arbitrary text: no
// crash, no sanitizer report, and the properties that hold by construction.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "external/filesystem/path.h"

namespace {

struct Parsed : filesystem::path {
  Parsed(const std::string& text, filesystem::path_type type) : path("") {
    set(text, type);
  }
  const std::vector<std::string>& components() const { return m_path; }
  bool absolute() const { return m_absolute; }
};

[[noreturn]] void fail(const char* what, const std::string& text) {
  std::fprintf(stderr, "path_fuzzer: %s (input of %zu bytes)\n", what,
               text.size());
  std::abort();
}

const char* separators(filesystem::path_type type) {
  return type == filesystem::windows_path ? "/\\" : "/";
}

bool renders(const std::vector<std::string>& components,
             filesystem::path_type type) {
  for (const std::string& c : components)
    if (c.empty() || c.find_first_of(separators(type)) != std::string::npos)
      return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (auto parsedAs : {filesystem::windows_path, filesystem::posix_path}) {
    const Parsed parsed(text, parsedAs);
    const std::vector<std::string>& components = parsed.components();

    // Separators split, runs of them give nothing: the only empty component
    // is the one the empty text gives.
    for (const std::string& c : components) {
      if (c.find_first_of(separators(parsedAs)) != std::string::npos)
        fail("a component holds a separator", text);
      if (c.empty() && !text.empty()) fail("an empty component", text);
    }

    for (auto renderedAs : {filesystem::windows_path, filesystem::posix_path}) {
      const std::string rendered = parsed.str(renderedAs);
      // No components can render as the empty text, which parses as one
      // empty component.
      if (!renders(components, renderedAs) || rendered.empty()) continue;
      const Parsed again(rendered, renderedAs);
      if (again.components() != components)
        fail("rendering and parsing again changed the components", text);
      if (parsedAs == filesystem::posix_path &&
          renderedAs == filesystem::posix_path &&
          again.absolute() != parsed.absolute())
        fail("a POSIX round trip changed whether the path is absolute", text);
    }
  }
  return 0;
}
