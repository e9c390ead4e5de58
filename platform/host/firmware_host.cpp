/*
 * Hands out one shared firmware object that adds nothing to its FirmwareMemory base.
 */
#include "platform/firmware.h"
#include "platform/host/host_services.h"

namespace platform {
namespace {

class HostFirmwareMemory final : public FirmwareMemory {};

}  // namespace

FirmwareMemory& HostFirmware() {
  static HostFirmwareMemory services;
  return services;
}

}  // namespace platform
