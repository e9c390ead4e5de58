/*
 * Brackets a group of registry reads on the accessor the component owns: the constructor opens the
 * key, the readers test a value before fetching it, and the destructor closes the key. The
 * accessor is only borrowed, and steps on one component must not overlap, since opening a second
 * key closes the first.
 */
#include "sysinfo/probes/registry_step.h"

#include <algorithm>
#include <vector>

#include "platform/encoding/little_endian.h"

namespace sysinfo {

RegistryStep::RegistryStep(TBriselSysInfo& component, const String& key)
    : registry_(component.Registry()), opened_(registry_ != nullptr && component.OpenRegKey(key)) {}

RegistryStep::~RegistryStep() {
  if (registry_ != nullptr) registry_->CloseKey();
}

bool RegistryStep::Exists(const String& value) const { return opened_ && registry_->ValueExists(value); }

void RegistryStep::ReadText(const String& value, String& property) const {
  if (Exists(value))
    property = registry_->ReadString(value);
  else
    property.clear();
}

void RegistryStep::ReadInteger(const String& value, Integer& property) const {
  if (Exists(value))
    property = registry_->ReadInteger(value);
  else
    property = 0;
}

String ReadBinaryText(const platform::TRegistry& registry, const String& value, int capacity) {
  std::vector<platform::BYTE> buffer(static_cast<std::size_t>(capacity), 0);
  const int copied = registry.ReadBinaryData(value, buffer.data(), capacity);
  // The clamp keeps the end inside the buffer whatever count comes back; with no zero byte before
  // it, all copied bytes become text.
  const auto end = buffer.begin() + std::clamp(copied, 0, capacity);
  return String(buffer.begin(), std::find(buffer.begin(), end, platform::BYTE{0}));
}

platform::DWORD ReadBinaryNumber(const platform::TRegistry& registry, const String& value) {
  platform::BYTE bytes[4] = {};
  registry.ReadBinaryData(value, bytes, sizeof bytes);
  return platform::ReadLittleEndian<platform::DWORD>(bytes);
}

}  // namespace sysinfo
