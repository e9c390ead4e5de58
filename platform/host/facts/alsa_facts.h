// What the host's ALSA answers about its sound cards, and the sound record
// read from it: the cards, each kind of device with its devices' names and
// where each name was read, and the ALSA driver's version, each a value or
// the reason it is missing. The source is the seam to libasound, so that
// recorded answers can stand in for a machine's cards.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/facts/fact.h"

namespace platform::host {

// A PCM device in one direction, as snd_pcm_info names it.
struct AlsaPcm {
  int device = 0;
  std::string id;
  std::string name;
};

// One raw MIDI port: a subdevice of a raw MIDI device in one direction.
struct AlsaMidiPort {
  int device = 0;
  int subdevice = 0;
  std::string name;           // the device's name
  std::string subdeviceName;  // the port's own name; empty where the driver gives none
};

struct AlsaCard {
  int index = 0;
  std::string id;
  std::string driver;
  std::string name;  // "HDA Intel PCH"
  std::string longName;
  std::string mixerName;  // "Realtek ALC255"
  int controls = 0;       // control elements: the card's mixer controls
  std::vector<AlsaPcm> playback;
  std::vector<AlsaPcm> capture;
  std::vector<AlsaMidiPort> midiOutputs;
  std::vector<AlsaMidiPort> midiInputs;
};

struct AlsaMachine {
  std::vector<AlsaCard> cards;  // in card order
  // The ALSA driver's version text, as /proc/asound/version holds it
  // ("Advanced Linux Sound Architecture Driver Version k6.1.0-18-amd64.");
  // empty where there is none (a container may hide /proc/asound).
  std::string driverVersion;
  // The kernel's release ("6.1.0-18-amd64"), which names the ALSA driver's
  // version where /proc/asound does not: the driver is part of the kernel.
  std::string kernelRelease;
};

class AlsaSource {
 public:
  virtual ~AlsaSource() = default;
  // Reads the cards once per call.
  virtual AlsaMachine Read() const = 0;
  // What the cards' names were read with, as their origins name it
  // ("libasound").
  virtual std::string Reader() const = 0;
  // Why the last Read gave no cards where the cards did not answer in time
  // (a FIFO as a control device); nothing where they answered.
  virtual std::optional<std::string> WhyUnanswered() const { return std::nullopt; }
};

// This machine's cards through libasound and /proc/asound.
const AlsaSource& LibraryAlsaSource();

// The ALSA driver's version: the first two numbers of its version.
struct AlsaVersion {
  unsigned major = 0;
  unsigned minor = 0;
  bool operator==(const AlsaVersion&) const = default;
};

// The devices of one kind over all cards, in card order: each one's product
// name as ALSA names it, whole, with where it was read; or why there is
// none.
using AlsaDevices = Fact<std::vector<Fact<std::string>>>;

// One reading of a source's cards.
struct AlsaFacts {
  // How many cards, with the first one's name; missing where ALSA lists
  // none or did not answer in time.
  Fact<std::size_t> cards;
  // The PCM devices of each direction and the raw MIDI ports of each
  // direction. A device's product name is the card's name, ": " and the
  // device's own name ("HDA Intel PCH: ALC255 Analog"); only the device's
  // where it already starts with the card's name or the card has none,
  // only the card's where the device has none; a port's own name is its
  // subdevice's, else its device's. The sequencer is not asked: its ports
  // mirror the raw MIDI ports or are software clients and loopbacks, not
  // devices.
  AlsaDevices playback;
  AlsaDevices capture;
  AlsaDevices midiOutputs;
  AlsaDevices midiInputs;
  // Each card that has control elements, named by its mixer name.
  AlsaDevices mixers;
  // From /proc/asound/version, else from the kernel's release: the driver
  // is part of the kernel.
  Fact<AlsaVersion> driverVersion;
};

AlsaFacts ReadAlsaFacts(const AlsaSource& source);

}  // namespace platform::host
