/*
 * Hands every caller the same module loader, built on first use, which overrides nothing.
 */
#include "platform/modules.h"
#include "platform/host/host_services.h"

namespace platform {
namespace {

class HostModuleLoader final : public ModuleLoader {};

}  // namespace

ModuleLoader& HostModules() {
  static HostModuleLoader services;
  return services;
}

}  // namespace platform
