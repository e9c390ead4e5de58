// The host registry. Linux has none; this machine's HKEY_LOCAL_MACHINE is
// an engine tree that holds only what a genuine Linux source can tell. No
// source is wired in yet, so the tree is empty and every key reports
// missing, as the platform does for a key that does not exist.
#include "platform/engine/registry_engine.h"
#include "platform/host/host_services.h"

namespace platform {
namespace {

class HostRegistryServices final : public engine::RegistryEngine {
 public:
  HostRegistryServices() { Populate(Tree()); }

 private:
  // Where facts read from the Linux machine are added as keys and values
  // through the tree's builder (RegistryTree::AddKey, RegistryKey::SetText, ...).
  static void Populate(engine::RegistryTree&) {}
};

}  // namespace

RegistryServices& HostRegistry() {
  static HostRegistryServices services;
  return services;
}

}  // namespace platform
