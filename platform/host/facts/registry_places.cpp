/*
 * Holds a fixed table of registry values that have no Linux counterpart, each with the reason, and
 * looks entries up by key and value name. Callers can take the whole table or search for one
 * entry. Key patterns are matched name by name, so one entry can cover several keys.
 */
#include "platform/host/facts/registry_places.h"

#include <algorithm>

#include "platform/registry_engine/ansi_case.h"

namespace platform::host {
namespace {

// The table has static storage, so the span and pointers handed out below stay valid for the whole
// run.
constexpr AbsentValue kAbsent[] = {
    {reg::kNtCurrentVersionKey, reg::kRegisteredOwner, "Linux records no registered owner of the machine"},
    {reg::kNtCurrentVersionKey, reg::kRegisteredOrganization, "Linux records no registered organisation"},
    {reg::kNtCurrentVersionKey, reg::kProductId,
     "Linux has no product identifier; the machine-id, the nearest thing, identifies the machine and stays private"},
    {reg::kSystemKey, reg::kIdentifier, "Linux names no bus type of the machine"},
    {reg::kSystemKey, reg::kVideoBiosVersion, "Linux publishes no version of the video BIOS"},
    {reg::kSystemKey, reg::kVideoBiosDate, "Linux publishes no date of the video BIOS"},
    {kAdapterKeyNote, reg::kHardwareDacType, "Linux reports no DAC of a display adapter"},
    {reg::kDirectXKey, reg::kInstalledVersion, "there is no DirectX on Linux"},
    {reg::kDirectXKey, reg::kVersion, "there is no DirectX on Linux"},
    {reg::kDatabaseEngineKey, reg::kDllPath, "there is no Borland Database Engine on Linux"},
};

// Whether a key path matches a pattern whose "*" names stand for any one name.
bool KeyMatches(std::string_view pattern, std::string_view key) {
  while (true) {
    // Taking the smaller of npos and the size lets the last name, which no backslash follows, be
    // cut like the others.
    const std::size_t patternEnd = std::min(pattern.find('\\'), pattern.size());
    const std::size_t keyEnd = std::min(key.find('\\'), key.size());
    const std::string_view patternName = pattern.substr(0, patternEnd), keyName = key.substr(0, keyEnd);
    if (patternName != "*" && !engine::AnsiSameText(patternName, keyName)) return false;
    // Both paths must end at the same name: "A\*" matches "A\B" but not "A\B\C", since a star
    // never spans a backslash.
    if (patternEnd == pattern.size() || keyEnd == key.size()) return patternEnd == pattern.size() && keyEnd == key.size();
    pattern.remove_prefix(patternEnd + 1);
    key.remove_prefix(keyEnd + 1);
  }
}

}  // namespace

std::span<const AbsentValue> ValuesAbsentOnLinux() { return kAbsent; }

// The first matching entry wins, and null means only that the table does not list the value.
const AbsentValue* FindAbsentValue(std::string_view key, std::string_view value) {
  for (const AbsentValue& absent : kAbsent)
    if (engine::AnsiSameText(absent.value, value) && KeyMatches(absent.key, key)) return &absent;
  return nullptr;
}

}  // namespace platform::host
