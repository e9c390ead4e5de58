// Memory status, system information, version and computer name of this
// machine.
#include "platform/host/host_services.h"
#include "platform/host/system/system_reader.h"

namespace platform {

SystemServices& HostSystem() { return host::HostSystemReader(); }

host::SystemReader& host::HostSystemReader() {
  static SystemReader services(SourceRoot(), [] { return AskDirectly(HostProcessor()); });
  return services;
}

}  // namespace platform
