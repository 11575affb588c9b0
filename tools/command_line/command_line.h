#pragma once

// The command line of the project's tools, read one way for all of them:
// options by name ("--out DIR" or "--out=DIR"), everything else an operand,
// "--" ending the options. What a value means is the option's own business.

#include <functional>
#include <string>
#include <vector>

namespace command_line {

// What an option or an operand does with what it was given: "" when it
// takes it, else the problem ("bad seed \"x\": ...").
using Take = std::function<std::string(const std::string&)>;

struct Option {
  std::vector<std::string> names;  // e.g. {"-o", "--output"}
  enum class Value {
    none,  // a flag
    any,   // a value each time it is given
    once,  // a value, and given twice is a mistake
  };
  Value value = Value::none;
  // Gets the value (empty for a flag).
  Take take;
};

// Reads `args`, the arguments after the program's name, in order: each
// option named in `options` gets its value, every other argument goes to
// `operand`. An argument starting with "-" (other than "-" alone) before
// "--" is an option. "" when every argument was taken, else the first
// problem: "--out needs a value", "--format given twice", "--expected
// takes no value", "unknown argument \"--bogus\"", or what a take said.
std::string parse(const std::vector<std::string>& args,
                  const std::vector<Option>& options, const Take& operand);

}  // namespace command_line
