/*
 * Hands out one registry service object, built on first use, that adds nothing to its base.
 */
#include "platform/registry.h"
#include "platform/host/host_services.h"

namespace platform {
namespace {

class HostRegistryServices final : public RegistryServices {};

}  // namespace

RegistryServices& HostRegistry() {
  static HostRegistryServices services;
  return services;
}

}  // namespace platform
