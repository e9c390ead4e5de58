/*
 * Hands every caller the same LocalClock, built on first use and inheriting its behaviour
 * unchanged.
 */
#include "platform/local_clock.h"
#include "platform/host/host_services.h"

namespace platform {
namespace {

class HostLocalClock final : public LocalClock {};

}  // namespace

LocalClock& HostClock() {
  static HostLocalClock services;
  return services;
}

}  // namespace platform
