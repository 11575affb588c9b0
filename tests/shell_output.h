#pragma once

// What a shell command prints, and the readers of the tools' files the
// format tests check them with: xmllint for XML, Python for JSON.
#include <stdio.h>

#include <cstdio>
#include <string>

// The standard output of a shell command, and its wait status.
struct Ran {
  int status;
  std::string out;
};
inline Ran shell(const std::string& command) {
  Ran ran{-1, ""};
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return ran;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    ran.out.append(buffer, n);
  ran.status = ::pclose(pipe);
  return ran;
}

// What an XPath expression gives in an XML file, by xmllint.
inline std::string xpath(const std::string& file,
                         const std::string& expression) {
  std::string out =
      shell("xmllint --xpath '" + expression + "' '" + file + "' 2>&1").out;
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// What a Python expression over the JSON file, read as `d`, prints.
inline std::string python(const std::string& file,
                          const std::string& expression) {
  return shell("python3 -c 'import json,sys; d = json.load(open(\"" + file +
               "\", encoding=\"utf-8\")); print(" + expression + ")' 2>&1")
      .out;
}
