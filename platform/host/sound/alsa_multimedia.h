// The multimedia queries over a machine's ALSA cards, read on the first
// query and kept: a snapshot's six queries read the cards once.
#pragma once

#include <mutex>

#include "platform/multimedia_engine/multimedia_engine.h"
#include "platform/host/sound/alsa_devices.h"
#include "platform/host/sound/alsa_source.h"

namespace platform::host {

class AlsaMultimedia final : public engine::MultimediaEngine {
 public:
  explicit AlsaMultimedia(const AlsaSource& source) : source_(source) {}

 protected:
  MMRESULT QueryDevice(engine::DeviceKind kind, UINT deviceId, engine::DeviceCapabilities& device) override;

 private:
  const AlsaSource& source_;
  std::once_flag read_;
  AlsaDeviceTable devices_;
};

}  // namespace platform::host
