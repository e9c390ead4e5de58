#include "platform/host/sound/alsa_multimedia.h"

#include <string>

namespace platform::host {

MMRESULT AlsaMultimedia::QueryDevice(engine::DeviceKind kind, UINT deviceId, engine::DeviceCapabilities& device) {
  std::call_once(read_, [this] {
    const AlsaMachine machine = source_.Read();
    const std::size_t count = machine.cards.size();
    const std::lock_guard lock(cardsMutex_);
    if (const auto why = source_.WhyUnanswered())
      cards_ = Fact<std::size_t>::Missing(*why);
    else
      cards_ = count == 0 ? Fact<std::size_t>::Missing("ALSA lists no sound card")
                          : Fact<std::size_t>::Found(count, "ALSA: " + std::to_string(count) + " cards, the first " +
                                                                machine.cards.front().name);
    devices_ = BuildDeviceTable(machine);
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
