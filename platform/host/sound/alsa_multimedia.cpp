/*
 * Answers device queries from a single reading of the sound record. The first query, whatever its
 * kind or number, fills the facts and the device table built from them; later ones find both set.
 * The facts supply the origins to render, the table the capabilities copied to the caller.
 */
#include "platform/host/sound/alsa_multimedia.h"

#include <string>

#include "platform/answer_places.h"

namespace platform::host {
namespace {

using engine::DeviceKind;

const char* CallOf(DeviceKind kind) {
  switch (kind) {
    case DeviceKind::kWaveOut: return answers::kWaveOutGetDevCaps;
    case DeviceKind::kWaveIn: return answers::kWaveInGetDevCaps;
    case DeviceKind::kMidiOut: return answers::kMidiOutGetDevCaps;
    case DeviceKind::kMidiIn: return answers::kMidiInGetDevCaps;
    case DeviceKind::kAux: return answers::kAuxGetDevCaps;
    case DeviceKind::kMixer: return answers::kMixerGetDevCaps;
  }
  return answers::kAuxGetDevCaps;
}

// The sound record's devices a kind's answers come from; none for the
// auxiliary kind.
const AlsaDevices* DevicesOf(const AlsaFacts& facts, DeviceKind kind) {
  switch (kind) {
    case DeviceKind::kWaveOut: return &facts.playback;
    case DeviceKind::kWaveIn: return &facts.capture;
    case DeviceKind::kMidiOut: return &facts.midiOutputs;
    case DeviceKind::kMidiIn: return &facts.midiInputs;
    case DeviceKind::kMixer: return &facts.mixers;
    case DeviceKind::kAux: break;
  }
  // Null makes QueryDevice render the reason there are no devices instead of an origin.
  return nullptr;
}

}  // namespace

MMRESULT AlsaMultimedia::QueryDevice(DeviceKind kind, UINT deviceId, engine::DeviceCapabilities& device) {
  std::call_once(read_, [this] {
    facts_ = ReadAlsaFacts(source_);
    devices_ = BuildDeviceTable(facts_);
  });
  // Rendered before the number is checked, so a kind with no devices still has its origin told.
  if (deviceId == 0) {
    const std::string place = answers::AnswerPlace(CallOf(kind), answers::kProductName);
    if (const AlsaDevices* devices = DevicesOf(facts_, kind))
      RenderFrom(place, *devices);
    else
      Render(place, AnswerKind::kNoCounterpart, "Linux has no auxiliary audio devices (the CD player's line)");
  }
  const auto& devices = devices_.Of(kind);
  // With two devices, 0 and 1 pass and 2 is refused, leaving `device` untouched.
  if (deviceId >= devices.size()) return MMSYSERR_BADDEVICEID;
  device = devices[deviceId];
  return MMSYSERR_NOERROR;
}

}  // namespace platform::host
