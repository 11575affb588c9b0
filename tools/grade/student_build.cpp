#include "tools/grade/student_build.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <sstream>

#include "platform/file_open.h"
#include "platform/file_write.h"

namespace grade {

namespace {

const char* const STATUS_WORDS[] = {"ok", "does-not-compile", "timed-out",
                                    "uses-definitions"};

// The 64-bit FNV-1a hash as 16 hex digits, which with the closing zero fill `text`. The cast
// matters: a negative char would be sign-extended and flip the upper bits of the hash as well.
std::string fnv1a(const std::string& bytes) {
  std::uint64_t hash = 1469598103934665603ull;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx",
                static_cast<unsigned long long>(hash));
  return text;
}

// The verdict of the last build in `folder`, when it was of the same
// source with the same kit.
bool lastBuild(const std::string& folder, const std::string& stamp,
               Build& build) {
  // Only a regular file is read: nothing in the folder is followed.
  std::string bytes;
  if (platform::readBelow(folder, "stamp", 2 * MAX_LOG, bytes) !=
      platform::Below::file)
    return false;
  std::istringstream in(bytes);
  std::string hash, status;
  if (!std::getline(in, hash) || hash != stamp || !std::getline(in, status) ||
      !std::getline(in, build.firstError))
    return false;
  std::ostringstream log;
  log << in.rdbuf();
  build.log = log.str();
  for (std::size_t s = 0; s < std::size(STATUS_WORDS); ++s)
    if (status == STATUS_WORDS[s]) build.status = Build::Status(s);
  build.checker = folder + "/" + PROGRAM;
  std::error_code code;
  return status != "ok" || std::filesystem::exists(build.checker, code);
}

// Writes `bytes` as `folder`/`name` in place of whatever has the name, a
// link included, which is replaced and never followed.
bool putFile(const std::string& folder, const std::string& name,
             const std::string& bytes) {
  platform::PendingFile file(folder + "/", 0644);
  return file.ok() && file.write(bytes) && file.replace(folder + "/" + name);
}

}  // namespace

Submission readSubmission(const std::string& classFolder,
                          const std::string& relative) {
  using platform::Below;
  Submission s;
  const Below kind =
      platform::readBelow(classFolder, relative, MAX_SOURCE, s.text);
  s.notRegular = kind == Below::link || kind == Below::other ||
                 kind == Below::hardLinked || kind == Below::folder;
  switch (kind) {
    case Below::file:
      return s;
    case Below::link:
      s.refused = relative + " is a symbolic link, or lies in one";
      break;
    case Below::hardLinked:
      s.refused = relative + " has other names (hard links)";
      break;
    case Below::other:
    case Below::folder:
      s.refused = relative + " is a FIFO, a device or a folder";
      break;
    case Below::tooLarge:
      s.refused = relative + " is larger than 1 MiB";
      break;
    case Below::missing:
    case Below::unreadable:
      s.refused = "unable to read " + relative;
      break;
  }
  s.text.clear();
  return s;
}

// Shortens paths in the compiler's messages: with the folder /o/build/ana,
// "/o/build/ana/common/rasterizer2d.cpp:3" becomes "common/rasterizer2d.cpp:3". The loop ends
// because each pass makes the text shorter.
std::string withoutFolder(std::string text, const std::string& folder) {
  for (std::size_t at; (at = text.find(folder + "/")) != std::string::npos;)
    text.erase(at, folder.size() + 1);
  return text;
}

std::string definitionUsed(const std::string& symbols) {
  std::istringstream lines(symbols);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t name = line.find(" U ");
    if (name == std::string::npos) continue;
    for (const char* definitions : {"check::", "ExpectedPicture", "Difference"})
      if (line.compare(name + 3, std::strlen(definitions), definitions) == 0)
        return line.substr(name + 3);
  }
  return "";
}

// Picks the line to show for a failed build: the first that looks like an error, else the first
// that is not empty. The two linker phrases are there because such lines need not contain the word
// "error". An empty log gives "".
std::string firstError(const std::string& log) {
  std::istringstream lines(log);
  std::string line, first;
  while (std::getline(lines, line)) {
    if (first.empty() && !line.empty()) first = line;
    if (line.find("error") != std::string::npos ||
        line.find("undefined reference") != std::string::npos ||
        line.find("multiple definition") != std::string::npos) {
      first = line;
      break;
    }
  }
  return first;
}

Build buildStudent(const Kit& kit, const std::string& text,
                   const std::string& folder, const Scratch& scratch,
                   std::chrono::seconds timeLimit,
                   const std::optional<platform::User>& user) {
  Build build;
  const std::string stamp = fnv1a(kit.identity + "\n" + text);
  // The source and the built program are the student's alone to read,
  // under whichever id it has this time.
  std::error_code code;
  std::filesystem::create_directories(folder + "/common", code);
  if (user) {
    platform::shareWithGroup(folder, user->gid);
    platform::shareWithGroup(folder + "/" + PROGRAM, user->gid);
  }
  if (lastBuild(folder, stamp, build)) return build;
  build = Build{};
  // Under its name in the project, as the compiler's messages show it.
  if (code || !putFile(folder + "/common", "rasterizer2d.cpp", text)) {
    build.firstError = "unable to write into " + folder;
    return build;
  }

  platform::ChildLimits limits;
  limits.memory = 4ull << 30;
  limits.fileSize = 512ull << 20;
  limits.processes = PROCESSES;
  limits.outputLimit = 0;
  limits.errorLimit = MAX_LOG + 1;
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::string> compile = {kit.compiler};
  compile.insert(compile.end(), kit.compileFlags.begin(),
                 kit.compileFlags.end());
  std::vector<std::string> link = compile;
  // The file alone, as the project compiles it. Both write into the
  // student's scratch folder, their working folder.
  compile.insert(compile.end(),
                 {"-I", kit.include, "-c", folder + "/common/rasterizer2d.cpp",
                  "-o", "rasterizer2d.o"});
  link.insert(link.end(), kit.linkFlags.begin(), kit.linkFlags.end());
  link.push_back("rasterizer2d.o");
  link.push_back(kit.archive);
  link.insert(link.end(), kit.libraries.begin(), kit.libraries.end());
  link.push_back("-o");
  link.push_back(PROGRAM);

  for (const auto* step : {&compile, &link}) {
    const auto spent = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::steady_clock::now() - start);
    limits.time = std::max(std::chrono::seconds(1), timeLimit - spent);
    const platform::ChildResult ran =
        platform::run(scratch.wrap(*step), scratch.folder, limits, user,
                      {scratch.environment, {}});
    build.log +=
        withoutFolder(withoutFolder(ran.errors, folder), scratch.folder);
    using End = platform::ChildResult::End;
    if (ran.end == End::TimedOut) {
      build.status = Build::timedOut;
      build.firstError = "the build took longer than " +
                         std::to_string(timeLimit.count()) + " s";
      break;
    }
    if (ran.end != End::Exited || ran.status != 0) {
      build.status = Build::doesNotCompile;
      build.firstError = firstError(build.log);
      if (build.firstError.empty())
        build.firstError = ran.end == End::NotStarted
                               ? "unable to start the compiler"
                               : "the compiler failed";
      break;
    }
    build.status = Build::ok;
    if (step != &compile) continue;
    // What the object needs from the kit: never the judge's own pixels.
    platform::ChildLimits look = limits;
    look.outputLimit = MAX_LOG;
    const platform::ChildResult symbols =
        platform::run(scratch.wrap({"nm", "-u", "-C", "rasterizer2d.o"}),
                      scratch.folder, look, user, {scratch.environment, {}});
    const std::string used = definitionUsed(symbols.output);
    if (symbols.end != End::Exited || symbols.status != 0) {
      build.status = Build::doesNotCompile;
      build.firstError = "unable to list the compiled file's symbols (nm)";
      break;
    }
    if (!used.empty()) {
      build.status = Build::usesDefinitions;
      build.firstError = "it calls " + used +
                         ", the judge's own: a primitive draws its pixels "
                         "itself";
      break;
    }
  }
  if (build.log.size() > MAX_LOG) {
    build.log.resize(MAX_LOG);
    build.log += "\n[the compiler's output is cut here, at " +
                 std::to_string(MAX_LOG >> 10) + " KiB]\n";
  }
  // Built, the program is the grader's copy: no student's process may
  // change it, and nothing but a regular file of the scratch folder is
  // taken.
  if (build.status == Build::ok) {
    std::string program;
    platform::PendingFile copy(folder + "/", 0750);
    if (platform::readBelow(scratch.folder, PROGRAM, MAX_PROGRAM, program) !=
            platform::Below::file ||
        !copy.ok() || !copy.write(program) ||
        !copy.replace(folder + "/" + PROGRAM)) {
      build.status = Build::doesNotCompile;
      build.firstError = "the linker made no program of one name";
    } else {
      build.checker = folder + "/" + PROGRAM;
      if (user) platform::shareWithGroup(build.checker, user->gid);
    }
  }
  // A build that ran out of time is tried again next time.
  if (build.status != Build::timedOut)
    putFile(folder, "stamp",
            stamp + "\n" + STATUS_WORDS[build.status] + "\n" +
                build.firstError + "\n" + build.log);
  return build;
}

}  // namespace grade
