/*
 * Supplies the host's version services from one static object, built on the first call and shared
 * afterwards.
 */
#include "platform/version.h"
#include "platform/host/host_services.h"

namespace platform {
namespace {

class HostVersionResources final : public VersionResources {};

}  // namespace

VersionResources& HostVersion() {
  static HostVersionResources services;
  return services;
}

}  // namespace platform
