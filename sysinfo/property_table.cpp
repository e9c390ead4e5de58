#include "sysinfo/property_table.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <system_error>

#include "sysinfo/brisel_sys_info.h"

namespace sysinfo {
namespace {

template <typename T>
const T& ValueAs(const PropertyValue& value, std::string_view name) {
  if (const T* typed = std::get_if<T>(&value)) return *typed;
  throw EReadError("Invalid property value for " + String(name));
}

PropertyValue ReadName(const TBriselSysInfo& c) { return c.Name(); }
void WriteName(TBriselSysInfo& c, const PropertyValue& v) { c.SetName(ValueAs<String>(v, "Name")); }
PropertyValue ReadTag(const TBriselSysInfo& c) { return c.Tag(); }
void WriteTag(TBriselSysInfo& c, const PropertyValue& v) { c.SetTag(ValueAs<Integer>(v, "Tag")); }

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

template <typename T>
T ParseNumber(std::string_view text) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty())
    throw EReadError("Invalid property value: " + String(text));
  return value;
}

}  // namespace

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
    String operator()(Extended x) const {
      std::array<char, 64> buffer{};
      const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), x);
      return String(buffer.data(), result.ptr);
    }
  };
  return std::visit(Printer{}, value);
}

}  // namespace sysinfo
