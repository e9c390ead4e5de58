// The published properties as data: name, type and accessors in published
// order. Stored design-time values are loaded through it, by name, and the
// report tool lists the component from it.
#pragma once

#include <span>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <variant>

#include "sysinfo/types.h"

namespace sysinfo {

class TBriselSysInfo;

enum class PropertyType { kComponentName, kString, kInteger, kWord, kExtended, kBoolean, kChar };

using PropertyValue = std::variant<String, Integer, Word, Extended, Boolean, Char>;

struct PublishedProperty {
  std::string_view name;
  PropertyType type;
  PropertyValue (*read)(const TBriselSysInfo&);
  // Throws EReadError for a value of another type.
  void (*write)(TBriselSysInfo&, const PropertyValue&);
};

// A stored value that does not fit its property.
class EReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// All published properties, Name and Tag first.
std::span<const PublishedProperty> PublishedProperties();

// The property of that name, or nullptr.
const PublishedProperty* FindProperty(std::string_view name);

// A stored value's text as a value of the given type: decimal numbers,
// "True"/"False", one character; EReadError when the text is none of these.
PropertyValue ParseStoredValue(PropertyType type, std::string_view text);

// Writes stored values to a component by name through its write accessors,
// as loading a form description does. EReadError for an unknown name or a
// value of the wrong type.
void LoadStoredValues(TBriselSysInfo& component, std::span<const std::pair<std::string_view, PropertyValue>> values);

// A value as text: numbers in decimal (Extended to at most 15 significant
// digits without trailing zeros, as the runtime's float-to-text writes it,
// with "." for the point), Booleans as True/False, text and characters as
// they are.
String PropertyValueText(const PropertyValue& value);

}  // namespace sysinfo
