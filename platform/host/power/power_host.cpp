// The processors' power information of this machine.
#include "platform/host/host_services.h"
#include "platform/host/power/processor_power.h"

namespace platform {

PowerServices& HostPower() {
  static host::ProcessorPowerReader power{host::SourceRoot()};
  return power;
}

}  // namespace platform
