// This machine's services, one of each, as the component reaches them by
// default.
#include "platform/host/host_services.h"
#include "platform/machine.h"

namespace platform {

Machine& HostMachine() {
  static Machine machine{
      .kernel = &HostKernel(),
      .processor = &HostProcessor(),
      .regional = &HostRegional(),
      .clock = &HostClock(),
      .registry = &HostRegistry(),
      .version = &HostVersion(),
      .modules = &HostModules(),
      .firmware = &HostFirmware(),
      .drives = &HostDrives(),
      .sockets = &HostSockets(),
      .system = &HostSystem(),
      .accounts = &HostAccounts(),
      .display = &HostDisplay(),
      .multimedia = &HostMultimedia(),
      .spooler = &HostSpooler(),
      .power = &HostPower(),
  };
  return machine;
}

}  // namespace platform
