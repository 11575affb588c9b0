// Writes the fuzzers' seed inputs: seed_corpus PNG_DIR PATH_DIR.

#include <cstdio>
#include <fstream>
#include <string>

#include "tests/png_files.h"

namespace {

// Flushing before the test makes a failed open or a write still in the buffer come out as false.
bool write(const std::string& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary);
  out << bytes;
  return bool(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s PNG_DIR PATH_DIR\n", argv[0]);
    return 2;
  }
  bool ok = true;
  // &= calls write whatever ok already holds, so one failed seed neither stops the rest nor gets
  // lost from the exit status.
  for (const png::Sample& sample : png::samples())
    ok &=
        write(std::string(argv[1]) + "/" + sample.name + ".png", sample.bytes);

  const char* paths[] = {
      "C:/a\\b", "/usr//lib/", "\\\\server\\share", "a/b\\c",      "c:rel", "/",
      "//",      "a",          "./x/../y.png",      "caf\xe9/\xff"};
  int n = 0;
  // Each text is stored under its index, 0 to 9, since many of them could not serve as file names.
  for (const char* path : paths)
    ok &= write(std::string(argv[2]) + "/" + std::to_string(n++), path);
  if (!ok) std::fprintf(stderr, "seed_corpus: cannot write the seeds\n");
  return ok ? 0 : 1;
}
