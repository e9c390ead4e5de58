#include "platform/host/sound/alsa_multimedia.h"
#include <string>

#include "platform/host/facts/source_notes.h"

namespace platform::host {

MMRESULT AlsaMultimedia::QueryDevice(engine::DeviceKind kind, UINT deviceId, engine::DeviceCapabilities& device) {
  std::call_once(read_, [this] {
    const AlsaMachine machine = source_.Read();
    if (machine.cards.empty())
      NoteMissing("ALSA", "ALSA lists no sound card");
    else
      NoteSource("ALSA", "ALSA: " + std::to_string(machine.cards.size()) + " cards, the first " + machine.cards.front().name);
    devices_ = BuildDeviceTable(machine);
  });
  const auto& devices = devices_.Of(kind);
  if (deviceId >= devices.size()) return MMSYSERR_BADDEVICEID;
  device = devices[deviceId];
  return MMSYSERR_NOERROR;
}

}  // namespace platform::host
