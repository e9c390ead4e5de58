// The network adapter (facts/network_adapter_facts.h) as the platform's
// first network card: "Description", absent where the ID databases lack
// the device.
#include "platform/host/facts/network_adapter_facts.h"
#include "platform/host/registry/registry_areas.h"

namespace platform::host {

void AddNetworkKeys(engine::RegistryTree& tree, const SourceRoot& root, DeviceNames& names, ValueOrigins& origins) {
  const Fact<std::string> name = ReadNetworkAdapterName(root, names);
  if (!name.value) {
    ValueMissing(origins, reg::kFirstNetworkCardKey, reg::kDescription, name.origin);
    return;
  }
  tree.AddKey(reg::kFirstNetworkCardKey).SetText(reg::kDescription, *name.value);
  ValueFrom(origins, reg::kFirstNetworkCardKey, reg::kDescription, name.origin);
}

}  // namespace platform::host
