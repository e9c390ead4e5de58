// Renders the component's published properties as plain text or JSON, in
// full or with what identifies the machine and its user hidden.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sysinfo/brisel_sys_info.h"
#include "sysinfo/property_table.h"

namespace report {

// Whether a report shows every value, or hides what identifies the machine
// and its user (for reports pasted where others read them).
enum class Privacy { kShowAll, kHideIdentifying };

// What a private report writes in place of every hidden value and of every
// hidden text found inside another property.
inline constexpr std::string_view kPrivateMark = "<private>";

// The properties a private report hides: names, address, registration and
// serial texts, volume label and volume serial number. An empty text is
// left empty, as there is nothing to hide; the serial number is always
// hidden, having no empty form.
std::span<const std::string_view> IdentifyingProperties();

// One property as a report shows it: its value, or the mark in its place.
struct ReportedProperty {
  std::string_view name;
  sysinfo::PropertyValue value;
};

// Every property read once, in published order (cmpIPAddress and cpuSpeed
// look up and measure on every read), with what a private report hides
// already hidden. Every format reads the properties through this, so that
// one rule decides what a private report shows. Where `hidden` is given, it
// receives the texts a private report hid (the identifying properties' text
// values that are not empty), to be marked in what the report adds.
std::vector<ReportedProperty> ReadProperties(const sysinfo::TBriselSysInfo& component, Privacy privacy,
                                             std::vector<std::string>* hidden = nullptr);

// One "name: value" line per property, in published order.
std::string PlainReport(const sysinfo::TBriselSysInfo& component, Privacy privacy = Privacy::kShowAll);
std::string PlainReport(const std::vector<ReportedProperty>& properties);

// One JSON object with the properties in published order: numbers as
// numbers, Booleans as true/false, text as strings; a hidden value is the
// mark as a string, whatever the property's type.
std::string JsonReport(const sysinfo::TBriselSysInfo& component, Privacy privacy = Privacy::kShowAll);
std::string JsonReport(const std::vector<ReportedProperty>& properties);

// One value as the JSON report writes it; a number that is not finite is null.
std::string JsonValue(const sysinfo::PropertyValue& value);

// `text` with every occurrence of any of `secrets` that stands as a whole
// word (no letter or digit right before or after it) replaced by the mark,
// the longest such secret first where several match at one place. A secret
// inside a longer word ("e" in "Debian") is left. Marks already
// written are never searched again, so a secret that is part of the mark
// does not break it. Empty secrets are ignored.
std::string WithSecretsMarked(const std::string& text, std::span<const std::string> secrets);

// A text value as the plain report writes it after "name: ". Every part of
// the plain report (published properties, further facts, sources) writes its
// text values through this, so that one rule decides what a line may hold.
std::string PlainText(std::string_view text);

// The length of the well-formed UTF-8 sequence that starts at byte `i` of
// `s`, or 0 where none starts there.
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i);

// `text` as a JSON string literal. Valid UTF-8 passes through; every other
// byte is read as the Latin-1 character of that value and escaped as \u00XX,
// so no byte is ever dropped.
std::string JsonString(const std::string& text);

}  // namespace report
