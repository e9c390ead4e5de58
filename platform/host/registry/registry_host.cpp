// The host registry: this machine's HKEY_LOCAL_MACHINE as the lazy view
// over its genuine sources builds it, one view for the whole process.
#include "platform/host/host_services.h"
#include "platform/host/registry/host_registry_view.h"

namespace platform {

RegistryServices& HostRegistry() { return host::HostRegistryViewOfThisMachine(); }

host::HostRegistryView& host::HostRegistryViewOfThisMachine() {
  static HostRegistryView view(SourceRoot(), HostProcessor());
  return view;
}

}  // namespace platform
