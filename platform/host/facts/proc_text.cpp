/*
 * Cuts kernel text into lines, fields and numbers without copying it. The functions returning text
 * give views into the caller's buffer, so that buffer must outlive them. Failed parses come back
 * as nullopt, never as zero.
 */
#include "platform/host/facts/proc_text.h"

#include <charconv>
#include <limits>

namespace platform::host {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view FirstLine(std::string_view text) { return TrimBlanks(text.substr(0, text.find('\n'))); }

std::optional<std::uint64_t> WholeNumber(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first non-digit, so comparing its end with the text's end refuses "12
  // kB"; a value beyond 64 bits sets the error.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::string_view> LineStartingWith(std::string_view text, std::string_view prefix) {
  return FindLine(text, [prefix](std::string_view line) { return line.starts_with(prefix); });
}

std::optional<std::string_view> FieldOf(std::string_view text, std::string_view name) {
  const auto line = FindLine(text, [name](std::string_view candidate) {
    const std::size_t colon = candidate.find(':');
    return colon != std::string_view::npos && TrimBlanks(candidate.substr(0, colon)) == name;
  });
  if (!line) return std::nullopt;
  // The accepted line is known to hold a colon. The value keeps its leading blanks, which
  // KilobytesOf trims itself.
  return line->substr(line->find(':') + 1);
}

std::optional<std::uint64_t> KilobytesOf(std::string_view figure) {
  figure = TrimBlanks(figure);
  if (!figure.ends_with(" kB")) return std::nullopt;
  const auto kilobytes = WholeNumber(TrimBlanks(figure.substr(0, figure.size() - 3)));
  // Checking before multiplying keeps the product from wrapping; "16 kB" gives 16384.
  if (!kilobytes || *kilobytes > std::numeric_limits<std::uint64_t>::max() / 1024) return std::nullopt;
  return *kilobytes * 1024;
}

}  // namespace platform::host
