#include "platform/host/sound/alsa_devices.h"

#include <charconv>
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

std::string ProductName(const std::string& card, const std::string& device) {
  std::string name;
  if (device.empty())
    name = card;
  else if (card.empty() || device.starts_with(card))
    name = device;
  else
    name = card + ": " + device;
  return Cut(std::move(name), MAXPNAMELEN);
}

DeviceCapabilities Device(const std::string& card, const std::string& device, MMVERSION version) {
  DeviceCapabilities capabilities;
  capabilities.manufacturerId = MM_UNMAPPED;
  capabilities.productId = MM_PID_UNMAPPED;
  capabilities.driverVersion = version;
  capabilities.productName = ProductName(card, device);
  return capabilities;
}

const std::string& PortName(const AlsaMidiPort& port) {
  return port.subdeviceName.empty() ? port.name : port.subdeviceName;
}

// "major.minor" at the start of `text`; false where it does not start so.
bool ParseMajorMinor(std::string_view text, unsigned& major, unsigned& minor) {
  const char* end = text.data() + text.size();
  const auto first = std::from_chars(text.data(), end, major);
  if (first.ec != std::errc() || first.ptr == end || *first.ptr != '.') return false;
  return std::from_chars(first.ptr + 1, end, minor).ec == std::errc();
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

MMVERSION AlsaDriverVersion(std::string_view versionText, std::string_view kernelRelease) {
  unsigned major = 0;
  unsigned minor = 0;
  constexpr std::string_view kVersion = "Version ";
  const auto at = versionText.find(kVersion);
  std::string_view number = at == std::string_view::npos ? std::string_view() : versionText.substr(at + kVersion.size());
  // Kernels since 4.x name the driver by the kernel's release, marked "k".
  if (number.starts_with('k')) number.remove_prefix(1);
  if (!ParseMajorMinor(number, major, minor) && !ParseMajorMinor(kernelRelease, major, minor)) return 0;
  // Each part has one byte; larger ones keep their low byte, as a driver
  // packing them into the platform's version word does.
  return ((major & 0xFF) << 8) | (minor & 0xFF);
}

AlsaDeviceTable BuildDeviceTable(const AlsaMachine& machine) {
  const MMVERSION version = AlsaDriverVersion(machine.driverVersion, machine.kernelRelease);
  AlsaDeviceTable table;
  for (const AlsaCard& card : machine.cards) {
    for (const AlsaPcm& pcm : card.playback) table.waveOut.push_back(Device(card.name, pcm.name, version));
    for (const AlsaPcm& pcm : card.capture) table.waveIn.push_back(Device(card.name, pcm.name, version));
    for (const AlsaMidiPort& port : card.midiOutputs) {
      DeviceCapabilities device = Device(card.name, PortName(port), version);
      device.technology = MOD_MIDIPORT;
      device.channelMask = kAllChannels;
      table.midiOut.push_back(device);
    }
    for (const AlsaMidiPort& port : card.midiInputs) table.midiIn.push_back(Device(card.name, PortName(port), version));
    if (card.controls > 0) table.mixer.push_back(Device(card.name, card.mixerName, version));
  }
  return table;
}

}  // namespace platform::host
