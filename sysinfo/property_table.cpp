/*
 * Expands the published property list into a constant table of names, type tags and accessor
 * functions, and converts property values to and from text. Loading looks up each row by name and
 * calls its write function, which checks the type held by the variant before the component is
 * touched. Parsing picks its conversion from the type tag, while printing goes by the alternative
 * the value holds.
 */
#include "sysinfo/property_table.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "sysinfo/brisel_sys_info.h"

namespace sysinfo {
namespace {

template <typename T>
const T& ValueAs(const PropertyValue& value, std::string_view name) {
  // The alternative must match exactly: an Integer offered to a Word property is refused, not
  // converted.
  if (const T* typed = std::get_if<T>(&value)) return *typed;
  throw EReadError("Invalid property value for " + String(name));
}

PropertyValue ReadName(const TBriselSysInfo& c) { return c.Name(); }
void WriteName(TBriselSysInfo& c, const PropertyValue& v) { c.SetName(ValueAs<String>(v, "Name")); }
PropertyValue ReadTag(const TBriselSysInfo& c) { return c.Tag(); }
void WriteTag(TBriselSysInfo& c, const PropertyValue& v) { c.SetTag(ValueAs<Integer>(v, "Tag")); }

// The type token both selects the enumerator and names the variant alternative to unpack. The
// trailing dots swallow the reader or writer argument that some rows carry, so one macro serves
// all three row kinds.
#define BRISEL_PROPERTY_ROW(name, type, ...)                                             \
  PublishedProperty{#name, PropertyType::k##type,                                           \
                    [](const TBriselSysInfo& c) -> PropertyValue { return c.name(); },   \
                    [](TBriselSysInfo& c, const PropertyValue& v) { c.set_##name(ValueAs<type>(v, #name)); }},

constexpr std::array kProperties{
    PublishedProperty{"Name", PropertyType::kComponentName, ReadName, WriteName},
    PublishedProperty{"Tag", PropertyType::kInteger, ReadTag, WriteTag},
    BRISEL_PUBLISHED_PROPERTIES(BRISEL_PROPERTY_ROW, BRISEL_PROPERTY_ROW, BRISEL_PROPERTY_ROW)};
#undef BRISEL_PROPERTY_ROW

static_assert(kProperties.size() == 78, "the component publishes 78 properties");

// Adds one to a string of decimal digits; a carry out of the first digit
// puts a new 1 in front.
void Increment(String& digits) {
  std::size_t i = digits.size();
  while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
  // The index reaches 0 only when every digit was a 9 and is now 0: "999" becomes "1000", one
  // digit longer, while "199" becomes "200".
  if (i == 0)
    digits.insert(digits.begin(), '1');
  else
    ++digits[i - 1];
}

// An Extended as the runtime's float-to-text writes it: the value's 18
// significant decimal digits rounded half away from zero to 15, trailing
// zeros dropped; in fixed notation from 0.0001 up to 15 digits before the
// point, otherwise as digits and "E" with the power of ten ("1E20",
// "1.5E-7"). The point is always ".", whatever the user's decimal
// separator, so that a report reads alike everywhere and its JSON takes the
// text as a number.
String ExtendedText(Extended x) {
  constexpr int kExactDigits = 18;
  constexpr int kShownDigits = 15;
  if (std::isnan(x)) return "NAN";
  if (std::isinf(x)) return x < 0 ? "-INF" : "INF";
  if (x == 0) return "0";

  // d.ddd...e+XX with 18 digits.
  std::array<char, 64> scientific{};
  // The sign is left out here and put back later, so the character positions are fixed: first
  // digit at 0, point at 1, further digits from 2, "e" at 19 and the signed exponent from 20.
  std::snprintf(scientific.data(), scientific.size(), "%.*Le", kExactDigits - 1, std::fabs(x));
  String digits(1, scientific[0]);
  digits.append(scientific.data() + 2, kShownDigits - 1);
  int exponent = std::atoi(scientific.data() + kExactDigits + 2);
  // Index 16 holds the sixteenth digit, the first one not kept; it alone decides the rounding.
  if (scientific[static_cast<std::size_t>(kShownDigits) + 1] >= '5') Increment(digits);
  if (digits.size() > static_cast<std::size_t>(kShownDigits)) {  // 999... rounded up to 1000...
    digits.pop_back();
    ++exponent;
  }
  // Zero was returned earlier, so the first digit is not 0 and at least one digit remains.
  digits.erase(digits.find_last_not_of('0') + 1);

  String text = x < 0 ? "-" : "";
  if (exponent < -4 || exponent >= kShownDigits) {
    text += digits.front();
    if (digits.size() > 1) text.append(".").append(digits, 1);
    return text.append("E").append(std::to_string(exponent));
  }
  // For 0.00123 the digits are "123" and the exponent is -3, so two zeros follow the point.
  if (exponent < 0) return text.append("0.").append(static_cast<std::size_t>(-exponent - 1), '0').append(digits);
  const auto whole = static_cast<std::size_t>(exponent) + 1;
  // For 1500 the digits are "15" and the exponent is 3: four whole places, two of them filled with
  // zeros. For 12.5 the point goes after the second digit of "125".
  if (digits.size() <= whole) return text.append(digits).append(whole - digits.size(), '0');
  return text.append(digits, 0, whole).append(".").append(digits, whole);
}

template <typename T>
T ParseNumber(std::string_view text) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Parsing stops at the first character that does not fit, so the end is checked too: "12x" is
  // refused, as is a number out of range for the type.
  if (error != std::errc() || end != text.data() + text.size() || text.empty())
    throw EReadError("Invalid property value: " + String(text));
  return value;
}

}  // namespace

// The table has static storage, so this span and the pointers from FindProperty stay valid
// throughout the program.
std::span<const PublishedProperty> PublishedProperties() { return kProperties; }

const PublishedProperty* FindProperty(std::string_view name) {
  const auto found = std::find_if(kProperties.begin(), kProperties.end(),
                                  [name](const PublishedProperty& p) { return p.name == name; });
  return found == kProperties.end() ? nullptr : &*found;
}

PropertyValue ParseStoredValue(PropertyType type, std::string_view text) {
  switch (type) {
    case PropertyType::kComponentName:
    case PropertyType::kString:
      return String(text);
    case PropertyType::kInteger:
      return ParseNumber<Integer>(text);
    case PropertyType::kWord:
      return ParseNumber<Word>(text);
    case PropertyType::kExtended:
      return ParseNumber<Extended>(text);
    case PropertyType::kBoolean:
      // The match is exact, case included; other text leaves the switch and reaches the throw
      // below.
      if (text == "True") return true;
      if (text == "False") return false;
      break;
    case PropertyType::kChar:
      if (text.size() == 1) return text.front();
      break;
  }
  throw EReadError("Invalid property value: " + String(text));
}

void LoadStoredValues(TBriselSysInfo& component,
                      std::span<const std::pair<std::string_view, PropertyValue>> values) {
  for (const auto& [name, value] : values) {
    const PublishedProperty* property = FindProperty(name);
    if (property == nullptr) throw EReadError("Property " + String(name) + " does not exist");
    // Values are written in the order given, so when a later entry throws, the earlier ones stay
    // written.
    property->write(component, value);
  }
}

String PropertyValueText(const PropertyValue& value) {
  struct Printer {
    String operator()(const String& s) const { return s; }
    String operator()(Integer n) const { return std::to_string(n); }
    String operator()(Word n) const { return std::to_string(n); }
    String operator()(Boolean b) const { return b ? "True" : "False"; }
    String operator()(Char c) const { return String(1, c); }
    String operator()(Extended x) const { return ExtendedText(x); }
  };
  return std::visit(Printer{}, value);
}

}  // namespace sysinfo
