// The shapes of text the kernel's files under /proc hold: lines of
// "Name:   value", figures in kB, and files of one number.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform::host {

// Without the blanks, tabs and carriage returns around it.
std::string_view TrimBlanks(std::string_view text);
// The text up to its first line end, trimmed.
std::string_view FirstLine(std::string_view text);
// A decimal number that is the whole text; nothing for anything else.
std::optional<std::uint64_t> WholeNumber(std::string_view text);
// The first line, without its line end, for which `accept` answers true.
template <typename Accept>
std::optional<std::string_view> FindLine(std::string_view text, Accept accept) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    const std::string_view line = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    at = end == std::string_view::npos ? text.size() : end + 1;
    if (accept(line)) return line;
  }
  return std::nullopt;
}

// The first line that starts with `prefix`.
std::optional<std::string_view> LineStartingWith(std::string_view text, std::string_view prefix);
// The rest of the first "name: value" line of that name, after its colon.
std::optional<std::string_view> FieldOf(std::string_view text, std::string_view name);
// A figure such as "  16088932 kB", in bytes; nothing when it has another
// unit or does not fit 64 bits.
std::optional<std::uint64_t> KilobytesOf(std::string_view figure);

}  // namespace platform::host
