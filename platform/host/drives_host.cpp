/*
 * Hands out one shared drive service that adds nothing to its DriveServices base.
 */
#include "platform/drives.h"
#include "platform/host/host_services.h"

namespace platform {
namespace {

class HostDriveServices final : public DriveServices {};

}  // namespace

DriveServices& HostDrives() {
  static HostDriveServices services;
  return services;
}

}  // namespace platform
