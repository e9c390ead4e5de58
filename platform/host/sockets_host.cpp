/*
 * Hands out one socket service object, built on first use, that adds nothing to its base.
 */
#include "platform/sockets.h"
#include "platform/host/host_services.h"

namespace platform {
namespace {

class HostSocketServices final : public SocketServices {};

}  // namespace

SocketServices& HostSockets() {
  static HostSocketServices services;
  return services;
}

}  // namespace platform
