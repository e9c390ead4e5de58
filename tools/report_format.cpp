#include "tools/report_format.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <utility>
#include <variant>
#include <vector>

#include "sysinfo/property_table.h"

namespace report {
namespace {

constexpr std::array<std::string_view, 8> kIdentifyingProperties = {
    "cmpName", "cmpIPAddress", "osUser", "osSerial", "osRegOrg", "osRegUser", "dskSerialNumber", "dskVolumeLabel",
};

bool IsIdentifying(std::string_view name) {
  return std::find(kIdentifyingProperties.begin(), kIdentifyingProperties.end(), name) != kIdentifyingProperties.end();
}

void AppendEscaped(std::string& out, unsigned char c) {
  char escape[8];
  std::snprintf(escape, sizeof escape, "\\u%04x", c);
  out += escape;
}

}  // namespace

std::string JsonValue(const sysinfo::PropertyValue& value) {
  struct Printer {
    std::string operator()(const std::string& s) const { return JsonString(s); }
    std::string operator()(sysinfo::Char c) const { return JsonString(std::string(1, c)); }
    std::string operator()(sysinfo::Boolean b) const { return b ? "true" : "false"; }
    std::string operator()(sysinfo::Extended x) const {
      return std::isfinite(x) ? sysinfo::PropertyValueText(x) : "null";
    }
    std::string operator()(sysinfo::Integer n) const { return std::to_string(n); }
    std::string operator()(sysinfo::Word n) const { return std::to_string(n); }
  };
  return std::visit(Printer{}, value);
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
      ++i;
    } else if (c < 0x20 || c == 0x7F) {
      AppendEscaped(out, c);
      ++i;
    } else if (const std::size_t length = Utf8SequenceLength(text, i); length > 0) {
      out.append(text, i, length);
      i += length;
    } else {
      AppendEscaped(out, c);
      ++i;
    }
  }
  return out + "\"";
}

std::size_t Utf8SequenceLength(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (i + length > s.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k)
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  return length;
}

namespace {

// Whether the character at `i` is written as an escape: a C0 control, DEL,
// a byte that is no part of well-formed UTF-8, or a C1 control in UTF-8.
bool WrittenAsEscape(std::string_view text, std::size_t i) {
  const auto c = static_cast<unsigned char>(text[i]);
  if (c < 0x20 || c == 0x7F) return true;
  const std::size_t length = Utf8SequenceLength(text, i);
  return length == 0 || (length == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F);
}

}  // namespace

// A line of the plain report holds no control character: a line end, an
// escape or a C1 control inside a value would forge a line or drive the
// reader's terminal. Each is written as an escape instead, and so is every
// byte that is not part of well-formed UTF-8: "\n", "\r", "\t", "\xHH" for
// another C0 control, DEL or such a byte, "\u00HH" for a C1 control written
// in UTF-8. A run of backslashes is doubled where it would read as part of
// an escape, before one of the letters n, r, t, x, u or before an escape;
// elsewhere, as in registry paths, it stays, so every line reads back as
// what was there. Clean text, well-formed UTF-8 without controls, is
// unchanged.
std::string PlainText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // "\x" or "\u00" and two lower-case hexadecimal digits.
  const auto escape = [&out](std::string_view form, unsigned value) {
    out += form;
    out += "0123456789abcdef"[(value >> 4) & 0xF];
    out += "0123456789abcdef"[value & 0xF];
  };
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\\') {
      std::size_t end = i;
      while (end < text.size() && text[end] == '\\') ++end;
      const bool readsAsEscape =
          end < text.size() &&
          (std::string_view("nrtxu").find(text[end]) != std::string_view::npos || WrittenAsEscape(text, end));
      out.append((end - i) * (readsAsEscape ? 2 : 1), '\\');
      i = end;
      continue;
    }
    if (!WrittenAsEscape(text, i)) {
      const std::size_t length = Utf8SequenceLength(text, i);
      out.append(text.substr(i, length));
      i += length;
      continue;
    }
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == 0xC2 && Utf8SequenceLength(text, i) == 2) {
      escape("\\u00", static_cast<unsigned char>(text[i + 1]));
      i += 2;
      continue;
    } else {
      escape("\\x", c);
    }
    ++i;
  }
  return out;
}

// A private report puts the mark, as text, in place of every identifying
// property's value and marks their texts wherever else text appears; the
// one-character drive letter is no text and stays as it is.
std::vector<ReportedProperty> ReadProperties(const sysinfo::TBriselSysInfo& component, Privacy privacy,
                                             std::vector<std::string>* hidden) {
  std::vector<ReportedProperty> properties;
  for (const auto& property : sysinfo::PublishedProperties())
    properties.push_back({property.name, property.read(component)});
  if (privacy == Privacy::kShowAll) return properties;

  std::vector<std::string> secrets;
  for (ReportedProperty& property : properties) {
    if (!IsIdentifying(property.name)) continue;
    const auto* text = std::get_if<std::string>(&property.value);
    if (text != nullptr && text->empty()) continue;
    if (text != nullptr) secrets.push_back(*text);
    property.value = std::string(kPrivateMark);
  }
  // The identifying properties are left out: each is now the mark or empty.
  for (ReportedProperty& property : properties) {
    if (IsIdentifying(property.name)) continue;
    if (auto* text = std::get_if<std::string>(&property.value)) *text = WithSecretsMarked(*text, secrets);
  }
  if (hidden != nullptr) *hidden = std::move(secrets);
  return properties;
}

std::span<const std::string_view> IdentifyingProperties() { return kIdentifyingProperties; }

std::string WithSecretsMarked(const std::string& text, std::span<const std::string> secrets) {
  std::vector<std::string_view> longestFirst(secrets.begin(), secrets.end());
  std::erase_if(longestFirst, [](std::string_view secret) { return secret.empty(); });
  std::stable_sort(longestFirst.begin(), longestFirst.end(),
                   [](std::string_view a, std::string_view b) { return a.size() > b.size(); });
  const std::string_view whole(text);
  // A letter or digit beside a match makes it part of a longer word. Bytes
  // above 127 count as letters: in UTF-8 and in the ANSI code pages they
  // are mostly letters of words.
  const auto inWord = [&](std::size_t k) {
    const auto c = static_cast<unsigned char>(text[k]);
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80;
  };
  const auto standsAlone = [&](std::size_t at, std::string_view secret) {
    const std::size_t end = at + secret.size();
    return whole.substr(at).starts_with(secret) && (at == 0 || !inWord(at - 1)) &&
           (end == text.size() || !inWord(end));
  };
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto found = std::find_if(longestFirst.begin(), longestFirst.end(),
                                    [&](std::string_view secret) { return standsAlone(i, secret); });
    if (found != longestFirst.end()) {
      out += kPrivateMark;
      i += found->size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

std::string PlainReport(const sysinfo::TBriselSysInfo& component, Privacy privacy) {
  return PlainReport(ReadProperties(component, privacy));
}

std::string PlainReport(const std::vector<ReportedProperty>& properties) {
  std::string out;
  for (const ReportedProperty& property : properties)
    out += std::string(property.name) + ": " + PlainText(sysinfo::PropertyValueText(property.value)) + "\n";
  return out;
}

std::string JsonReport(const sysinfo::TBriselSysInfo& component, Privacy privacy) {
  return JsonReport(ReadProperties(component, privacy));
}

std::string JsonReport(const std::vector<ReportedProperty>& properties) {
  std::string out = "{";
  const char* separator = "\n  ";
  for (const ReportedProperty& property : properties) {
    out += separator + JsonString(std::string(property.name)) + ": " + JsonValue(property.value);
    separator = ",\n  ";
  }
  return out + "\n}\n";
}

}  // namespace report
