#include "tools/command_line/command_line.h"

#include <algorithm>
#include <set>

namespace command_line {

namespace {

const Option* named(const std::vector<Option>& options,
                    const std::string& name) {
  for (const Option& option : options)
    if (std::find(option.names.begin(), option.names.end(), name) !=
        option.names.end())
      return &option;
  return nullptr;
}

}  // namespace

std::string parse(const std::vector<std::string>& args,
                  const std::vector<Option>& options, const Take& operand) {
  std::set<const Option*> given;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    if (optionsEnded || name == "-" || name.empty() || name[0] != '-') {
      if (std::string problem = operand(name); !problem.empty()) return problem;
      continue;
    }
    if (name == "--") {
      optionsEnded = true;
      continue;
    }
    // --name=value is the same as --name value.
    std::string value;
    bool valueJoined = false;
    if (const std::size_t equals = name.find('=');
        name.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = name.substr(equals + 1);
      name.resize(equals);
      valueJoined = true;
    }
    const Option* option = named(options, name);
    if (!option) return "unknown argument \"" + name + "\"";
    if (option->value == Option::Value::none) {
      if (valueJoined) return name + " takes no value";
    } else if (!valueJoined) {
      if (i + 1 == args.size()) return name + " needs a value";
      value = args[++i];
    }
    if (!given.insert(option).second && option->value == Option::Value::once)
      return name + " given twice";
    if (std::string problem = option->take(value); !problem.empty())
      return problem;
  }
  return "";
}

}  // namespace command_line
