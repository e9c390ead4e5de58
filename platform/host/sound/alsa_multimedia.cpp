#include "platform/host/sound/alsa_multimedia.h"

namespace platform::host {

MMRESULT AlsaMultimedia::QueryDevice(engine::DeviceKind kind, UINT deviceId, engine::DeviceCapabilities& device) {
  std::call_once(read_, [this] {
    AlsaFacts facts = ReadAlsaFacts(source_);
    devices_ = BuildDeviceTable(facts.machine);
    const std::lock_guard lock(cardsMutex_);
    cards_ = std::move(facts.cards);
  });
  const auto& devices = devices_.Of(kind);
  if (deviceId >= devices.size()) return MMSYSERR_BADDEVICEID;
  device = devices[deviceId];
  return MMSYSERR_NOERROR;
}

std::optional<Fact<std::size_t>> AlsaMultimedia::RenderedCards() const {
  const std::lock_guard lock(cardsMutex_);
  return cards_;
}

}  // namespace platform::host
