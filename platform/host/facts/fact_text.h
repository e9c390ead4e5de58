// Texts read from the machine's files, as the areas store them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::host {

// Whether `text` holds no control character: no C0 control (a zero byte, a
// line end, an escape), no DEL and no C1 control written in UTF-8 (U+0080 to
// U+009F, the bytes C2 80 to C2 9F). No name, label or setting the platform
// stores holds one, and each can forge a line or drive a terminal. Bytes
// that are not UTF-8 are left alone: in a legacy encoding they are letters.
inline bool IsPlainText(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) return false;
    if (byte == 0xC2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return false;
    }
  }
  return true;
}

// The text when it is one plain line: not empty and free of control
// characters (IsPlainText). A truncated or garbage file then gives nothing.
inline std::optional<std::string> PlainText(std::optional<std::string> text) {
  if (!text || text->empty() || !IsPlainText(*text)) return std::nullopt;
  return text;
}

}  // namespace platform::host
