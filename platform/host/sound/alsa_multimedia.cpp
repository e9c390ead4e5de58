#include "platform/host/sound/alsa_multimedia.h"

namespace platform::host {

MMRESULT AlsaMultimedia::QueryDevice(engine::DeviceKind kind, UINT deviceId, engine::DeviceCapabilities& device) {
  std::call_once(read_, [this] { devices_ = BuildDeviceTable(source_.Read()); });
  const auto& devices = devices_.Of(kind);
  if (deviceId >= devices.size()) return MMSYSERR_BADDEVICEID;
  device = devices[deviceId];
  return MMSYSERR_NOERROR;
}

}  // namespace platform::host
