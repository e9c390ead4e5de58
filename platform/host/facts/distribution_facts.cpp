#include "platform/host/facts/distribution_facts.h"

#include <map>

#include "platform/host/facts/fact_text.h"

namespace platform::host {
namespace {

// The value of one assignment: quoted in double quotes (backslash escapes
// the next character), in single quotes (taken as it is), or bare up to a
// blank. Nothing when a quote is not closed.
std::optional<std::string> Unquote(std::string_view text) {
  if (text.empty()) return std::string();
  const char quote = text.front();
  if (quote != '"' && quote != '\'') {
    return std::string(text.substr(0, text.find_first_of(" \t")));
  }
  std::string value;
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] == quote) return value;
    if (quote == '"' && text[i] == '\\' && i + 1 < text.size()) ++i;
    value += text[i];
  }
  return std::nullopt;
}

std::map<std::string, std::string, std::less<>> Assignments(std::string_view text) {
  std::map<std::string, std::string, std::less<>> values;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    const auto equals = line.find('=');
    if (line.empty() || line.front() == '#' || equals == std::string_view::npos || equals == 0) continue;
    if (auto value = Unquote(line.substr(equals + 1))) values[std::string(line.substr(0, equals))] = *value;
  }
  return values;
}

std::optional<std::string> Plain(const std::map<std::string, std::string, std::less<>>& values, std::string_view name) {
  const auto found = values.find(name);
  return found == values.end() ? std::nullopt : PlainText(found->second);
}

}  // namespace

std::optional<std::string> DistributionName(std::string_view osRelease) {
  const auto values = Assignments(osRelease);
  if (auto pretty = Plain(values, "PRETTY_NAME")) return pretty;
  auto name = Plain(values, "NAME");
  if (!name) return std::nullopt;
  if (const auto version = Plain(values, "VERSION")) *name += " " + *version;
  return name;
}

Fact<std::string> ReadDistributionName(const SourceRoot& root) {
  std::string source = "/etc/os-release";
  auto release = root.ReadFile(source, 64 * 1024);
  if (!release) {
    source = "/usr/lib/os-release";
    release = root.ReadFile(source, 64 * 1024);
  }
  if (!release)
    return Fact<std::string>::Missing(root.WhyUnread("/etc/os-release") + ", and " +
                                      root.WhyUnread("/usr/lib/os-release"));
  auto name = DistributionName(*release);
  if (!name) return Fact<std::string>::Missing(source + " names no distribution (PRETTY_NAME, NAME)");
  return Fact<std::string>::Found(std::move(*name), source);
}

}  // namespace platform::host
