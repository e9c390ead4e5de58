// The operating system's version name: the distribution as os-release
// names it (facts/distribution_facts.h). Registered owner, organisation and
// product ID stay absent: Linux records no owner, and the one identifier it
// has for the installation, the machine ID, is private and is never
// published.
#include "platform/host/facts/distribution_facts.h"
#include "platform/host/registry/registry_areas.h"

namespace platform::host {

void AddVersionKeys(engine::RegistryTree& tree, const SourceRoot& root, ValueOrigins& origins) {
  const Fact<std::string> name = ReadDistributionName(root);
  if (!name.value) {
    ValueMissing(origins, reg::kNtCurrentVersionKey, reg::kCurrentType, name.origin);
    return;
  }
  ValueFrom(origins, reg::kNtCurrentVersionKey, reg::kCurrentType, name.origin);
  tree.AddKey(reg::kNtCurrentVersionKey).SetText(reg::kCurrentType, *name.value);
}

}  // namespace platform::host
