#include "platform/host/registry/host_registry_view.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/registry_engine/ansi_case.h"
#include "platform/host/registry/registry_areas.h"

namespace platform::host {
namespace {

// The names of a key path; nothing for a path the registry would refuse
// (an empty name other than a closing backslash).
std::optional<std::vector<std::string_view>> NamesOf(std::string_view path) {
  std::vector<std::string_view> names;
  for (std::size_t start = 0; start < path.size();) {
    const std::size_t end = std::min(path.find('\\', start), path.size());
    if (end == start) return std::nullopt;
    names.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

// Whether the first `count` names of both paths are the same but for case.
bool SameStart(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    if (!engine::AnsiSameText(a[i], b[i])) return false;
  return true;
}

// The value a rendered place names ("key\\value", the key's names possibly
// "*" for any one name), searched from `key`: a value name may itself hold
// backslashes ("\\Device\\Video0"), so each key on the way is asked for the
// rest of the place as a value first.
const engine::RegistryValue* FindPlacedValue(const engine::RegistryKey& key, std::string_view place) {
  if (const auto* value = key.FindValue(place)) return value;
  const std::size_t end = place.find('\\');
  if (end == std::string_view::npos) return nullptr;
  const std::string_view name = place.substr(0, end), rest = place.substr(end + 1);
  if (name != "*") {
    const auto* subkey = key.FindSubkey(name);
    return subkey != nullptr ? FindPlacedValue(*subkey, rest) : nullptr;
  }
  for (std::size_t i = 0; i < key.SubkeyCount(); ++i)
    if (const auto* value = FindPlacedValue(key.Subkey(i), rest)) return value;
  return nullptr;
}

// A text value's text without its terminating zero.
std::string TextOf(const engine::RegistryValue& value) {
  if (value.type != REG_SZ && value.type != REG_EXPAND_SZ) return {};
  std::string text(value.data.begin(), value.data.end());
  return text.substr(0, text.find('\0'));
}

}  // namespace

HostRegistryView::HostRegistryView(SourceRoot root, ProcessorInstructions& processor)
    : root_(std::move(root)), processor_(processor), names_(root_), areas_(Areas()) {}

std::vector<HostRegistryView::Area> HostRegistryView::Areas() {
  return {
      {"computer name",
       {{reg::kComputerNameKey, false}},
       [](HostRegistryView& v) { AddComputerNameKeys(v.Tree(), v.root_, v.rendered_.registryValues); }},
      {"time zone", {{reg::kTimeZoneKey, false}}, [](HostRegistryView& v) { AddTimeZoneKeys(v.Tree(), v.root_, v.rendered_.registryValues); }},
      {"processor",
       {{reg::kCentralProcessorKey, true}},
       [](HostRegistryView& v) { AddProcessorKeys(v.Tree(), v.processor_.CPUID(0), v.processor_.CPUID(1), v.rendered_.registryValues); }},
      {"version", {{reg::kNtCurrentVersionKey, false}}, [](HostRegistryView& v) { AddVersionKeys(v.Tree(), v.root_, v.rendered_.registryValues); }},
      {"firmware",
       {{reg::kSystemKey, false}},
       [](HostRegistryView& v) { AddFirmwareKeys(v.Tree(), v.rendered_.firmware.emplace(ReadFirmwareFacts(v.root_)), v.rendered_.registryValues);
       }},
      {"video",
       {{reg::kVideoMapKey, false}, {reg::kServicesKey, true}},
       [](HostRegistryView& v) { AddVideoKeys(v.Tree(), v.root_, v.names_, v.rendered_.registryValues); }},
      {"network",
       {{reg::kNetworkCardsKey, true}},
       [](HostRegistryView& v) { AddNetworkKeys(v.Tree(), v.root_, v.names_, v.rendered_.registryValues); }},
      {"sound", {{reg::kEnumKey, true}}, [](HostRegistryView& v) { AddSoundKeys(v.Tree(), v.root_, v.names_, v.rendered_.registryValues); }},
      {"ODBC", {{reg::kOdbcFileListKey, false}}, [](HostRegistryView& v) { AddOdbcKeys(v.Tree(), v.root_, v.rendered_.registryValues); }},
  };
}

void HostRegistryView::ReadArea(Area& area) {
  if (area.done) return;
  area.done = true;
  const auto start = std::chrono::steady_clock::now();
  // A source that cannot be taken in (a name the registry refuses, memory
  // running out) leaves the area with what it had added; the call that
  // reached it goes on and answers from the tree as it is.
  // The cause is logged for the report of sources.
  try {
    area.reader(*this);
  } catch (const std::exception& failure) {
    root_.Failures().Add(AreaFailureFact(area.name), failure.what());
  } catch (...) {
    root_.Failures().Add(AreaFailureFact(area.name), "a failure of no known kind");
  }
  KeepStoredValues();
  area.time = std::chrono::steady_clock::now() - start;
}

void HostRegistryView::KeepStoredValues() {
  for (auto& [place, origin] : rendered_.registryValues) {
    if (!origin.found || origin.type != REG_NONE) continue;
    if (const auto* value = FindPlacedValue(Tree().Root(), place)) {
      origin.type = value->type;
      origin.data = TextOf(*value);
    }
  }
}

void HostRegistryView::ReadAreasReachedBy(std::string_view path) {
  const auto names = NamesOf(path);
  if (!names) return;
  for (auto& area : areas_) {
    if (area.done) continue;
    for (const Reach& reach : area.reaches) {
      const auto keyNames = *NamesOf(reach.key);
      // A key at or above the area's key needs the area for its subkeys;
      // a key below it, when the area fills that subtree.
      const bool above = names->size() <= keyNames.size() && SameStart(*names, keyNames, names->size());
      const bool below =
          reach.subtree && names->size() > keyNames.size() && SameStart(*names, keyNames, keyNames.size());
      if (above || below) {
        ReadArea(area);
        break;
      }
    }
  }
}

void HostRegistryView::ReadAllAreas() {
  for (auto& area : areas_) ReadArea(area);
}

LONG HostRegistryView::RegOpenKeyExA(HKEY key, const char* subKey, DWORD options, REGSAM desired, HKEY* result) {
  // A key opened below another handle lies below a key whose opening has
  // already read every area that reaches it.
  if (key == HKEY_LOCAL_MACHINE) ReadAreasReachedBy(subKey != nullptr ? subKey : "");
  return RegistryEngine::RegOpenKeyExA(key, subKey, options, desired, result);
}

LONG HostRegistryView::RegQueryInfoKeyA(HKEY key, char* className, DWORD* classSize, DWORD* reserved, DWORD* subKeys,
                                        DWORD* maxSubKeyLength, DWORD* maxClassLength, DWORD* values,
                                        DWORD* maxValueNameLength, DWORD* maxValueLength, DWORD* securityDescriptorSize,
                                        FILETIME* lastWriteTime) {
  if (key == HKEY_LOCAL_MACHINE) ReadAllAreas();
  return RegistryEngine::RegQueryInfoKeyA(key, className, classSize, reserved, subKeys, maxSubKeyLength, maxClassLength,
                                          values, maxValueNameLength, maxValueLength, securityDescriptorSize,
                                          lastWriteTime);
}

LONG HostRegistryView::RegEnumKeyExA(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved,
                                     char* className, DWORD* classSize, FILETIME* lastWriteTime) {
  if (key == HKEY_LOCAL_MACHINE) ReadAllAreas();
  return RegistryEngine::RegEnumKeyExA(key, index, name, nameSize, reserved, className, classSize, lastWriteTime);
}

LONG HostRegistryView::RegEnumValueA(HKEY key, DWORD index, char* valueName, DWORD* valueNameSize, DWORD* reserved,
                                     DWORD* type, BYTE* data, DWORD* dataSize) {
  if (key == HKEY_LOCAL_MACHINE) ReadAllAreas();
  return RegistryEngine::RegEnumValueA(key, index, valueName, valueNameSize, reserved, type, data, dataSize);
}

void HostRegistryView::AddRenderedTo(RenderedFacts& facts) const {
  facts.firmware = rendered_.firmware;
  facts.registryValues = rendered_.registryValues;
}

std::string HostRegistryView::AreaFailureFact(std::string_view area) {
  return "registry area " + std::string(area);
}

std::vector<HostRegistryView::AreaCost> HostRegistryView::Costs() const {
  std::vector<AreaCost> costs;
  for (const auto& area : areas_) costs.push_back({area.name, area.done, area.time});
  return costs;
}

}  // namespace platform::host
