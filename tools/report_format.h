// Renders the component's published properties as plain text or JSON.
#pragma once

#include <string>

#include "sysinfo/brisel_sys_info.h"

namespace report {

// One "name: value" line per property, in published order.
std::string PlainReport(const sysinfo::TBriselSysInfo& component);

// One JSON object with the properties in published order: numbers as
// numbers, Booleans as true/false, text as strings.
std::string JsonReport(const sysinfo::TBriselSysInfo& component);

// `text` as a JSON string literal. Valid UTF-8 passes through; every other
// byte is read as the Latin-1 character of that value and escaped as \u00XX,
// so no byte is ever dropped.
std::string JsonString(const std::string& text);

}  // namespace report
