#include "platform/registry_engine/ansi_case.h"

namespace platform::engine {

char AnsiUpperChar(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 'a' && byte <= 'z') return static_cast<char>(byte - 0x20);
  // Latin-1 small letters à..þ, except the division sign; ß and ÿ have no
  // upper case in this range.
  if (byte >= 0xE0 && byte <= 0xFE && byte != 0xF7) return static_cast<char>(byte - 0x20);
  switch (byte) {
    case 0x9A:  // š
      return static_cast<char>(0x8A);
    case 0x9C:  // œ
      return static_cast<char>(0x8C);
    case 0x9E:  // ž
      return static_cast<char>(0x8E);
    case 0xFF:  // ÿ
      return static_cast<char>(0x9F);
    default:
      return c;
  }
}

std::string AnsiUpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = AnsiUpperChar(c);
  return upper;
}

bool AnsiSameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AnsiUpperChar(a[i]) != AnsiUpperChar(b[i])) return false;
  }
  return true;
}

}  // namespace platform::engine
