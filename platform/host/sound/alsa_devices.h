// The multimedia devices of a machine's sound record.
//
// Device 0 of each kind is the first such device of the record, in card
// order, the next numbers the next devices:
// - wave output: the PCM playback devices; wave input: the PCM capture
//   devices;
// - MIDI output and input: the raw MIDI ports of each direction;
// - mixer: each card that has control elements;
// - auxiliary: none; Linux has no separate auxiliary audio devices (a CD
//   drive's analogue output is one of a card's mixer inputs).
//
// What a device reports:
// - Product name: the record's, cut to the platform record's 32
//   characters, never inside a UTF-8 sequence.
// - Manufacturer and product: MM_UNMAPPED and MM_PID_UNMAPPED, the
//   platform's identifiers for a device whose maker has no registered
//   identifier; Linux has no registry of those identifiers.
// - Driver version: the ALSA driver's, major and minor version, one byte
//   each; 0 where the record has none.
// - MIDI output ports: technology MOD_MIDIPORT and the mask of all 16
//   channels, as a port passes every channel; no voices or notes.
// - Formats, channels and support flags: 0. ALSA tells them only for an
//   open PCM, and opening one can wait for, or take, a device in use.
#pragma once

#include <vector>

#include "platform/host/facts/alsa_facts.h"
#include "platform/host/facts/fact.h"
#include "platform/multimedia_engine/multimedia_engine.h"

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

AlsaDeviceTable BuildDeviceTable(const AlsaFacts& facts);

// The driver version in the platform's version word: the major version in
// the high byte and the minor in the low byte; 0 where there is none.
MMVERSION PackedDriverVersion(const Fact<AlsaVersion>& version);

}  // namespace platform::host
