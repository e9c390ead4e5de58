// What a shell command prints, for comparing this machine's answers with its
// own tools.
#pragma once

#include <cstdio>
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

}  // namespace velmar::testing
