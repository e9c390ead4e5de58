// What a shell command prints, for comparing this machine's answers with its
// own tools, and the report tool's lines by name.
#pragma once

#include <cstdio>
#include <map>
#include <sstream>
#include <string>

namespace velmar::testing {

// Everything the command writes to its standard output; empty when it cannot
// be started.
inline std::string Shell(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  ::pclose(pipe);
  return output;
}

// The values of a report's "name: value" lines by name; a line "name:" gives
// an empty value, other lines nothing.
inline std::map<std::string, std::string> ReportLines(const std::string& report) {
  std::map<std::string, std::string> properties;
  std::istringstream lines(report);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t colon = line.find(": ");
    if (colon != std::string::npos)
      properties[line.substr(0, colon)] = line.substr(colon + 2);
    else if (!line.empty() && line.back() == ':')
      properties[line.substr(0, line.size() - 1)] = "";
  }
  return properties;
}

}  // namespace velmar::testing
