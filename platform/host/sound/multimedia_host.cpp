// The multimedia devices of this machine. Not yet wired to its source: it
// answers as a machine without sound devices.
#include "platform/engine/multimedia_engine.h"
#include "platform/host/host_services.h"

namespace platform {
namespace {

class HostMultimediaServices final : public engine::MultimediaEngine {
 protected:
  MMRESULT QueryDevice(engine::DeviceKind, UINT, engine::DeviceCapabilities&) override {
    return MMSYSERR_BADDEVICEID;
  }
};

}  // namespace

MultimediaServices& HostMultimedia() {
  static HostMultimediaServices services;
  return services;
}

}  // namespace platform
