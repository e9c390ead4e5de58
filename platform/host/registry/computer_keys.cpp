// The computer's name and its time zone (facts/name_facts.h) under their
// keys. The name's key is always there, as on the platform; without a
// usable name in it, the snapshot asks the name call, which answers from
// uname. Without a zone the zone's key is absent.
#include "platform/host/facts/name_facts.h"
#include "platform/host/registry/registry_areas.h"

namespace platform::host {

void AddComputerNameKeys(engine::RegistryTree& tree, const SourceRoot& root, ValueOrigins& origins) {
  auto& key = tree.AddKey(reg::kComputerNameKey);
  const Fact<std::string> name = ReadHostName(root);
  if (!name.value) {
    ValueMissing(origins, reg::kComputerNameKey, reg::kComputerName, name.origin);
    return;
  }
  key.SetText(reg::kComputerName, *name.value);
  ValueFrom(origins, reg::kComputerNameKey, reg::kComputerName, name.origin);
}

void AddTimeZoneKeys(engine::RegistryTree& tree, const SourceRoot& root, ValueOrigins& origins) {
  const Fact<std::string> zone = ReadTimeZoneName(root);
  if (!zone.value) {
    ValueMissing(origins, reg::kTimeZoneKey, reg::kStandardName, zone.origin);
    return;
  }
  ValueFrom(origins, reg::kTimeZoneKey, reg::kStandardName, zone.origin);
  tree.AddKey(reg::kTimeZoneKey).SetText(reg::kStandardName, *zone.value);
}

}  // namespace platform::host
