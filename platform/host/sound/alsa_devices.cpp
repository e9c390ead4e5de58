#include "platform/host/sound/alsa_devices.h"

#include <string>

namespace platform::host {
namespace {

using engine::DeviceCapabilities;
using engine::DeviceKind;

constexpr WORD kAllChannels = 0xFFFF;

// The first `limit` bytes of `name`, less a UTF-8 sequence the cut would split.
std::string Cut(std::string name, std::size_t limit) {
  if (name.size() <= limit) return name;
  std::size_t end = limit;
  // Back up over continuation bytes to the start of the split sequence.
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  name.resize(end);
  return name;
}

DeviceCapabilities Device(const std::string& productName, MMVERSION version) {
  DeviceCapabilities capabilities;
  capabilities.manufacturerId = MM_UNMAPPED;
  capabilities.productId = MM_PID_UNMAPPED;
  capabilities.driverVersion = version;
  capabilities.productName = Cut(productName, MAXPNAMELEN);
  return capabilities;
}

// A device for each of a kind's names; none where the kind has none.
std::vector<DeviceCapabilities> Devices(const AlsaDevices& devices, MMVERSION version) {
  std::vector<DeviceCapabilities> table;
  if (devices.Known())
    for (const Fact<std::string>& name : *devices.value) table.push_back(Device(name.value.value_or(""), version));
  return table;
}

}  // namespace

const std::vector<DeviceCapabilities>& AlsaDeviceTable::Of(DeviceKind kind) const {
  static const std::vector<DeviceCapabilities> kNone;
  switch (kind) {
    case DeviceKind::kWaveOut: return waveOut;
    case DeviceKind::kWaveIn: return waveIn;
    case DeviceKind::kMidiOut: return midiOut;
    case DeviceKind::kMidiIn: return midiIn;
    case DeviceKind::kMixer: return mixer;
    case DeviceKind::kAux: break;
  }
  return kNone;
}

MMVERSION PackedDriverVersion(const Fact<AlsaVersion>& version) {
  if (!version.Known()) return 0;
  // Each part has one byte; larger ones keep their low byte, as a driver
  // packing them into the platform's version word does.
  return ((version.value->major & 0xFF) << 8) | (version.value->minor & 0xFF);
}

AlsaDeviceTable BuildDeviceTable(const AlsaFacts& facts) {
  const MMVERSION version = PackedDriverVersion(facts.driverVersion);
  AlsaDeviceTable table;
  table.waveOut = Devices(facts.playback, version);
  table.waveIn = Devices(facts.capture, version);
  table.midiOut = Devices(facts.midiOutputs, version);
  for (DeviceCapabilities& port : table.midiOut) {
    port.technology = MOD_MIDIPORT;
    port.channelMask = kAllChannels;
  }
  table.midiIn = Devices(facts.midiInputs, version);
  table.mixer = Devices(facts.mixers, version);
  return table;
}

}  // namespace platform::host
