#include "platform/regional.h"
#include "platform/host/host_services.h"

namespace platform {
namespace {

class HostRegionalSettings final : public RegionalSettings {};

}  // namespace

RegionalSettings& HostRegional() {
  static HostRegionalSettings services;
  return services;
}

}  // namespace platform
