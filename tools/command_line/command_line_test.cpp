#include "tools/command_line/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using command_line::Option;

// Parses `args` with a flag -v/--verbose, --out (once), --cases (any
// number) and a --zoom that refuses "0"; what each took, in order, as
// "name=value" and operands as themselves.
struct Parsed {
  std::string problem;
  std::vector<std::string> taken;
};

Parsed parse(const std::vector<std::string>& args) {
  Parsed p;
  const auto keep = [&p](const std::string& name) {
    return [&p, name](const std::string& value) {
      p.taken.push_back(name + "=" + value);
      return "";
    };
  };
  p.problem = command_line::parse(
      args,
      {{{"-v", "--verbose"}, Option::Value::none, keep("verbose")},
       {{"--out"}, Option::Value::once, keep("out")},
       {{"--cases"}, Option::Value::any, keep("cases")},
       {{"--zoom"},
        Option::Value::any,
        [&p](const std::string& zoom) -> std::string {
          if (zoom == "0") return "bad zoom \"0\"";
          p.taken.push_back("zoom=" + zoom);
          return "";
        }}},
      [&p](const std::string& operand) -> std::string {
        if (operand == "stop") return "no \"stop\"";
        p.taken.push_back(operand);
        return "";
      });
  return p;
}

TEST(CommandLine, TakesOptionsAndOperandsInOrder) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> taken;
  };
  const std::vector<Case> cases = {
      {{}, {}},
      {{"a", "-v", "b"}, {"a", "verbose=", "b"}},
      {{"--out", "x", "--cases", "1", "--cases=2"},
       {"out=x", "cases=1", "cases=2"}},
      // A value is the next argument whatever it looks like.
      {{"--out", "--verbose"}, {"out=--verbose"}},
      {{"--out=", "--cases=a=b"}, {"out=", "cases=a=b"}},
      // "-" alone is an operand (standard input, by custom); after "--"
      // everything is.
      {{"-", "--", "-v", "--out", "--"}, {"-", "-v", "--out", "--"}},
      {{"", "--zoom", "3"}, {"", "zoom=3"}},
  };
  for (const Case& c : cases) {
    const Parsed p = parse(c.args);
    EXPECT_EQ(p.problem, "") << ::testing::PrintToString(c.args);
    EXPECT_EQ(p.taken, c.taken) << ::testing::PrintToString(c.args);
  }
}

TEST(CommandLine, NamesTheFirstProblem) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--out"}, "--out needs a value"},
      {{"a", "--cases"}, "--cases needs a value"},
      {{"--out", "x", "--out=y"}, "--out given twice"},
      {{"--verbose=yes"}, "--verbose takes no value"},
      {{"--bogus", "1"}, "unknown argument \"--bogus\""},
      {{"--bogus=1"}, "unknown argument \"--bogus\""},
      {{"-x"}, "unknown argument \"-x\""},
      // A single dash does not join a value: "-v=1" is no -v.
      {{"-v=1"}, "unknown argument \"-v=1\""},
      {{"--zoom", "0", "--bogus"}, "bad zoom \"0\""},
      {{"a", "stop", "--bogus"}, "no \"stop\""},
  };
  for (const auto& [args, problem] : cases)
    EXPECT_EQ(parse(args).problem, problem) << ::testing::PrintToString(args);
  // Nothing after the problem is taken.
  EXPECT_EQ(parse({"a", "--bogus", "b"}).taken, std::vector<std::string>{"a"});
}

}  // namespace
