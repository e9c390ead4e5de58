// The multimedia devices of a machine's ALSA cards.
//
// Device 0 of each kind is the first such device over all cards in card
// order, the next numbers the next devices:
// - wave output: the PCM playback devices; wave input: the PCM capture
//   devices;
// - MIDI output and input: the raw MIDI ports (subdevices) of each
//   direction; the sequencer is not asked, since its ports mirror the raw
//   MIDI ports or are software clients and loopbacks, not devices;
// - mixer: each card that has control elements;
// - auxiliary: none; Linux has no separate auxiliary audio devices (a CD
//   drive's analogue output is one of a card's mixer inputs).
//
// What a device reports:
// - Product name: the card's name, ": " and the device's own name ("HDA
//   Intel PCH: ALC255 Analog"); only the device's name where it already
//   starts with the card's name, only the card's where the device has none.
//   The mixer's own name is the card's mixer name. Cut to the record's 32
//   characters, never inside a UTF-8 sequence.
// - Manufacturer and product: MM_UNMAPPED and MM_PID_UNMAPPED, the
//   platform's identifiers for a device whose maker has no registered
//   identifier; Linux has no registry of those identifiers.
// - Driver version: the ALSA driver's, major and minor version.
// - MIDI output ports: technology MOD_MIDIPORT and the mask of all 16
//   channels, as a port passes every channel; no voices or notes.
// - Formats, channels and support flags: 0. ALSA tells them only for an
//   open PCM, and opening one can wait for, or take, a device in use.
#pragma once

#include <string_view>
#include <vector>

#include "platform/multimedia_engine/multimedia_engine.h"
#include "platform/host/facts/alsa_facts.h"

namespace platform::host {

struct AlsaDeviceTable {
  std::vector<engine::DeviceCapabilities> waveOut;
  std::vector<engine::DeviceCapabilities> waveIn;
  std::vector<engine::DeviceCapabilities> midiOut;
  std::vector<engine::DeviceCapabilities> midiIn;
  std::vector<engine::DeviceCapabilities> mixer;

  // The devices of a kind; the auxiliary kind has none.
  const std::vector<engine::DeviceCapabilities>& Of(engine::DeviceKind kind) const;
};

AlsaDeviceTable BuildDeviceTable(const AlsaMachine& machine);

// The driver version from the version text of /proc/asound/version, else
// from the kernel's release: the major version in the high byte and the
// minor in the low byte; 0 where neither names one.
MMVERSION AlsaDriverVersion(std::string_view versionText, std::string_view kernelRelease);

}  // namespace platform::host
