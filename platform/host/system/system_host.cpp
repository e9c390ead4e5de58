// Memory status, system information, version and computer name of this
// machine.
#include "platform/host/host_services.h"
#include "platform/host/system/system_reader.h"

namespace platform {

SystemServices& HostSystem() {
  static host::SystemReader services(host::SourceRoot(), [] { return host::AskDirectly(HostProcessor()); });
  return services;
}

}  // namespace platform
