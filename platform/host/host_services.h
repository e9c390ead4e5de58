// The host side of every platform service: each reads this Linux machine.
#pragma once

#include "platform/accounts.h"
#include "platform/display.h"
#include "platform/drives.h"
#include "platform/firmware.h"
#include "platform/kernel.h"
#include "platform/local_clock.h"
#include "platform/machine.h"
#include "platform/modules.h"
#include "platform/multimedia.h"
#include "platform/power.h"
#include "platform/processor.h"
#include "platform/regional.h"
#include "platform/registry.h"
#include "platform/sockets.h"
#include "platform/spooler.h"
#include "platform/system.h"
#include "platform/version.h"

namespace platform {

// The object is built on the first call and shared by all threads, but its priority records and
// wake-up lateness are kept per thread, so what one thread set is unknown to another.
KernelServices& HostKernel();
ProcessorInstructions& HostProcessor();
RegionalSettings& HostRegional();
LocalClock& HostClock();
RegistryServices& HostRegistry();
VersionResources& HostVersion();
ModuleLoader& HostModules();
// A null buffer or a range past the first megabyte fails before the device is opened; a valid
// empty range succeeds without opening it.
FirmwareMemory& HostFirmware();
DriveServices& HostDrives();
SocketServices& HostSockets();
SystemServices& HostSystem();
AccountServices& HostAccounts();
DisplayServices& HostDisplay();
MultimediaServices& HostMultimedia();
PrintSpooler& HostSpooler();
PowerServices& HostPower();

}  // namespace platform
