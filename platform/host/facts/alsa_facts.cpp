#include "platform/host/facts/alsa_facts.h"

#include <charconv>
#include <string>
#include <string_view>

namespace platform::host {
namespace {

using Names = std::vector<Fact<std::string>>;

// A device's product name, and where it was read: `part` names the
// device's own name ("PCM device 3's playback name").
Fact<std::string> ProductName(const std::string& reader, const AlsaCard& card, const std::string& device,
                              const std::string& part) {
  const std::string ofCard = reader + ": card " + std::to_string(card.index) + "'s ";
  if (device.empty()) return Fact<std::string>::Found(card.name, ofCard + "name; its " + part + " is empty");
  if (card.name.empty() || device.starts_with(card.name)) return Fact<std::string>::Found(device, ofCard + part);
  return Fact<std::string>::Found(card.name + ": " + device, ofCard + "name and its " + part);
}

std::string PcmPart(const AlsaPcm& pcm, std::string_view direction) {
  return "PCM device " + std::to_string(pcm.device) + "'s " + std::string(direction) + " name";
}

// A port is named by its subdevice where the driver names that, else by
// its device.
std::string PortName(const AlsaMidiPort& port) { return port.subdeviceName.empty() ? port.name : port.subdeviceName; }
std::string PortPart(const AlsaMidiPort& port, std::string_view direction) {
  const std::string device = "raw MIDI device " + std::to_string(port.device);
  const std::string subdevice = std::string(direction) + " subdevice " + std::to_string(port.subdevice);
  if (port.subdeviceName.empty()) return device + "'s name (its " + subdevice + " has none of its own)";
  return device + "'s " + subdevice + "'s name";
}

// The devices of a kind, or why there are none: why there are no cards
// (none listed, or they did not answer in time, whatever a recording
// holds), or the cards' origin and what none of them has ("a capture
// device").
AlsaDevices Devices(const Fact<std::size_t>& cards, Names names, std::string_view noneWith) {
  if (!cards.Known()) return AlsaDevices::Missing(cards.origin);
  if (names.empty()) return AlsaDevices::Missing(cards.origin + ", none with " + std::string(noneWith));
  return AlsaDevices::Found(std::move(names), cards.origin);
}

// "major.minor" at the start of `text`.
std::optional<AlsaVersion> MajorMinor(std::string_view text) {
  AlsaVersion version;
  const char* end = text.data() + text.size();
  const auto first = std::from_chars(text.data(), end, version.major);
  if (first.ec != std::errc() || first.ptr == end || *first.ptr != '.') return std::nullopt;
  if (std::from_chars(first.ptr + 1, end, version.minor).ec != std::errc()) return std::nullopt;
  return version;
}

// The version /proc/asound/version names after "Version ": the ALSA
// release of old kernels ("1.0.25"), or since 4.x the kernel's release,
// marked "k" ("k6.1.0-18-amd64").
std::optional<AlsaVersion> NamedVersion(std::string_view text) {
  constexpr std::string_view kVersion = "Version ";
  const auto at = text.find(kVersion);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view number = text.substr(at + kVersion.size());
  if (number.starts_with('k')) number.remove_prefix(1);
  return MajorMinor(number);
}

Fact<AlsaVersion> DriverVersion(const AlsaMachine& machine) {
  constexpr std::string_view kVersionFile = "/proc/asound/version";
  if (const auto named = NamedVersion(machine.driverVersion))
    return Fact<AlsaVersion>::Found(*named, std::string(kVersionFile));
  const std::string unnamed =
      std::string(kVersionFile) + (machine.driverVersion.empty() ? " gave nothing" : " names no version");
  if (const auto release = MajorMinor(machine.kernelRelease))
    return Fact<AlsaVersion>::Found(*release,
                                    "uname: the kernel's release, whose part the ALSA driver is (" + unnamed + ")");
  if (machine.kernelRelease.empty()) return Fact<AlsaVersion>::Missing(unnamed + ", and uname gave no release");
  return Fact<AlsaVersion>::Missing(unnamed + ", nor does uname's release \"" + machine.kernelRelease + "\"");
}

}  // namespace

AlsaFacts ReadAlsaFacts(const AlsaSource& source) {
  AlsaFacts facts;
  const AlsaMachine machine = source.Read();
  const std::size_t count = machine.cards.size();
  if (const auto why = source.WhyUnanswered())
    facts.cards = Fact<std::size_t>::Missing(*why);
  else if (count == 0)
    facts.cards = Fact<std::size_t>::Missing("ALSA lists no sound card");
  else
    facts.cards = Fact<std::size_t>::Found(
        count, "ALSA: " + std::to_string(count) + " cards, the first " + machine.cards.front().name);

  const std::string reader = source.Reader();
  Names playback, capture, midiOutputs, midiInputs, mixers;
  for (const AlsaCard& card : machine.cards) {
    for (const AlsaPcm& pcm : card.playback)
      playback.push_back(ProductName(reader, card, pcm.name, PcmPart(pcm, "playback")));
    for (const AlsaPcm& pcm : card.capture)
      capture.push_back(ProductName(reader, card, pcm.name, PcmPart(pcm, "capture")));
    for (const AlsaMidiPort& port : card.midiOutputs)
      midiOutputs.push_back(ProductName(reader, card, PortName(port), PortPart(port, "output")));
    for (const AlsaMidiPort& port : card.midiInputs)
      midiInputs.push_back(ProductName(reader, card, PortName(port), PortPart(port, "input")));
    if (card.controls > 0) mixers.push_back(ProductName(reader, card, card.mixerName, "mixer name"));
  }
  facts.playback = Devices(facts.cards, std::move(playback), "a playback device");
  facts.capture = Devices(facts.cards, std::move(capture), "a capture device");
  facts.midiOutputs = Devices(facts.cards, std::move(midiOutputs), "a MIDI output");
  facts.midiInputs = Devices(facts.cards, std::move(midiInputs), "a MIDI input");
  facts.mixers = Devices(facts.cards, std::move(mixers), "control elements");
  facts.driverVersion = DriverVersion(machine);
  return facts;
}

}  // namespace platform::host
