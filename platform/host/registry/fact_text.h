// Texts read from the machine's files, as the areas store them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::host {

// The text when it is one plain line: not empty and free of control
// characters (a zero byte, a line end, an escape), which no name the
// platform stores holds. A truncated or garbage file then gives nothing.
inline std::optional<std::string> PlainText(std::optional<std::string> text) {
  if (!text || text->empty()) return std::nullopt;
  for (const char c : *text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return std::nullopt;
  }
  return text;
}

}  // namespace platform::host
