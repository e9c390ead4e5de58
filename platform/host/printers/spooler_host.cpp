// The printers of this machine: the queues of the CUPS server that the
// process's CUPS client settings name, asked once per process.
#include "platform/host/host_services.h"
#include "platform/host/printers/cups_spooler.h"

namespace platform {

PrintSpooler& HostSpooler() { return host::HostCupsSpooler(); }

host::CupsSpooler& host::HostCupsSpooler() {
  static CupsSpooler services(LibraryCupsSource());
  return services;
}

}  // namespace platform
