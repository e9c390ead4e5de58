#include "platform/host/facts/registry_places.h"

#include <algorithm>

#include "platform/registry_engine/ansi_case.h"

namespace platform::host {
namespace {

constexpr AbsentValue kAbsent[] = {
    {"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "RegisteredOwner",
     "Linux records no registered owner of the machine"},
    {"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "RegisteredOrganization",
     "Linux records no registered organisation"},
    {"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "ProductID",
     "Linux has no product identifier; the machine-id, the nearest thing, identifies the machine and stays private"},
    {"HARDWARE\\DESCRIPTION\\System", "Identifier", "Linux names no bus type of the machine"},
    {"HARDWARE\\DESCRIPTION\\System", "VideoBiosVersion", "Linux publishes no version of the video BIOS"},
    {"HARDWARE\\DESCRIPTION\\System", "VideoBiosDate", "Linux publishes no date of the video BIOS"},
    {"System\\CurrentControlSet\\Services\\*\\Device0", "HardwareInformation.DacType",
     "Linux reports no DAC of a display adapter"},
    {"SOFTWARE\\Microsoft\\DirectX", "InstalledVersion", "there is no DirectX on Linux"},
    {"SOFTWARE\\Microsoft\\DirectX", "Version", "there is no DirectX on Linux"},
    {"SOFTWARE\\Borland\\Database Engine", "DLLPATH", "there is no Borland Database Engine on Linux"},
};

// Whether a key path matches a pattern whose "*" names stand for any one name.
bool KeyMatches(std::string_view pattern, std::string_view key) {
  while (true) {
    const std::size_t patternEnd = std::min(pattern.find('\\'), pattern.size());
    const std::size_t keyEnd = std::min(key.find('\\'), key.size());
    const std::string_view patternName = pattern.substr(0, patternEnd), keyName = key.substr(0, keyEnd);
    if (patternName != "*" && !engine::AnsiSameText(patternName, keyName)) return false;
    if (patternEnd == pattern.size() || keyEnd == key.size()) return patternEnd == pattern.size() && keyEnd == key.size();
    pattern.remove_prefix(patternEnd + 1);
    key.remove_prefix(keyEnd + 1);
  }
}

}  // namespace

std::span<const AbsentValue> ValuesAbsentOnLinux() { return kAbsent; }

const AbsentValue* FindAbsentValue(std::string_view key, std::string_view value) {
  for (const AbsentValue& absent : kAbsent)
    if (engine::AnsiSameText(absent.value, value) && KeyMatches(absent.key, key)) return &absent;
  return nullptr;
}

}  // namespace platform::host
