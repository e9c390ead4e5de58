// The host's multimedia devices over recorded ALSA answers: an HD-audio
// laptop with a USB headset and a MIDI keyboard, and a machine without cards.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>

#include "platform/host/facts/alsa_facts.h"
#include "platform/host/sound/alsa_devices.h"
#include "platform/host/sound/alsa_multimedia.h"
#include "platform/multimedia.h"
#include "tests/recorded/recorded_sources.h"

namespace {

using namespace platform;
using namespace platform::host;
using velmar::testing::RecordedAlsa;

constexpr const char* kVersionText = "Advanced Linux Sound Architecture Driver Version k6.1.0-18-amd64.";

AlsaCard LaptopCard() {
  AlsaCard card;
  card.index = 0;
  card.id = "PCH";
  card.driver = "HDA-Intel";
  card.name = "HDA Intel PCH";
  card.longName = "HDA Intel PCH at 0xdf240000 irq 131";
  card.mixerName = "Realtek ALC255";
  card.controls = 41;
  card.playback = {{0, "ALC255 Analog", "ALC255 Analog"}, {3, "HDMI 0", "HDMI 0"}, {7, "HDMI 1", "HDMI 1"},
                   {8, "HDMI 2", "HDMI 2"},                {9, "HDMI 3", "HDMI 3"}, {10, "HDMI 4", "HDMI 4"}};
  card.capture = {{0, "ALC255 Analog", "ALC255 Analog"}};
  return card;
}

AlsaCard HeadsetCard() {
  AlsaCard card;
  card.index = 1;
  card.id = "Headset";
  card.driver = "USB-Audio";
  card.name = "Logitech USB Headset";
  card.longName = "Logitech Logitech USB Headset at usb-0000:00:14.0-2, full speed";
  card.mixerName = "USB Mixer";
  card.controls = 6;
  card.playback = {{0, "USB Audio", "USB Audio"}};
  card.capture = {{0, "USB Audio", "USB Audio"}};
  return card;
}

// A keyboard with MIDI only: no PCMs, no controls, one port each way.
AlsaCard KeyboardCard() {
  AlsaCard card;
  card.index = 2;
  card.id = "Keystation";
  card.driver = "USB-Audio";
  card.name = "Keystation 49e";
  card.longName = "M-Audio Keystation 49e at usb-0000:00:14.0-3, full speed";
  card.mixerName = "USB Mixer";
  card.midiOutputs = {{0, 0, "Keystation 49e", "Keystation 49e MIDI 1"}};
  card.midiInputs = {{0, 0, "Keystation 49e", "Keystation 49e MIDI 1"}};
  return card;
}

AlsaMachine Laptop() { return {{LaptopCard(), HeadsetCard(), KeyboardCard()}, kVersionText, "6.1.0-18-amd64"}; }

enum class Query { kWaveOut, kWaveIn, kMidiOut, kMidiIn, kAux, kMixer };

// A query's result and, on success, its product name and driver version.
struct Answer {
  MMRESULT result = MMSYSERR_ERROR;
  std::string name;
  MMVERSION version = 0;
  WORD mid = 0;
  WORD pid = 0;
};

template <typename Record>
Answer Fetch(MMRESULT (MultimediaServices::*query)(UINT, Record*, UINT), MultimediaServices& services, UINT id) {
  Record record{};
  std::memset(&record, 0xAB, sizeof record);  // nothing of the caller's bytes may survive a success
  Answer answer;
  answer.result = (services.*query)(id, &record, sizeof record);
  if (answer.result != MMSYSERR_NOERROR) return answer;
  answer.name.assign(record.szPname, strnlen(record.szPname, MAXPNAMELEN));
  answer.version = record.vDriverVersion;
  answer.mid = record.wMid;
  answer.pid = record.wPid;
  return answer;
}

Answer Ask(MultimediaServices& services, Query query, UINT id) {
  switch (query) {
    case Query::kWaveOut: return Fetch(&MultimediaServices::waveOutGetDevCapsA, services, id);
    case Query::kWaveIn: return Fetch(&MultimediaServices::waveInGetDevCapsA, services, id);
    case Query::kMidiOut: return Fetch(&MultimediaServices::midiOutGetDevCapsA, services, id);
    case Query::kMidiIn: return Fetch(&MultimediaServices::midiInGetDevCapsA, services, id);
    case Query::kAux: return Fetch(&MultimediaServices::auxGetDevCapsA, services, id);
    case Query::kMixer: return Fetch(&MultimediaServices::mixerGetDevCapsA, services, id);
  }
  return {};
}

TEST(HostSound, NumbersEachKindsDevicesOverAllCardsInCardOrder) {
  RecordedAlsa source(Laptop());
  AlsaMultimedia multimedia(source);
  struct Case {
    Query query;
    UINT id;
    MMRESULT result;
    const char* name;
  } const cases[] = {
      {Query::kWaveOut, 0, MMSYSERR_NOERROR, "HDA Intel PCH: ALC255 Analog"},
      {Query::kWaveOut, 1, MMSYSERR_NOERROR, "HDA Intel PCH: HDMI 0"},
      {Query::kWaveOut, 5, MMSYSERR_NOERROR, "HDA Intel PCH: HDMI 4"},
      {Query::kWaveOut, 6, MMSYSERR_NOERROR, "Logitech USB Headset: USB Audio"},
      {Query::kWaveOut, 7, MMSYSERR_BADDEVICEID, ""},
      {Query::kWaveIn, 0, MMSYSERR_NOERROR, "HDA Intel PCH: ALC255 Analog"},
      {Query::kWaveIn, 1, MMSYSERR_NOERROR, "Logitech USB Headset: USB Audio"},
      {Query::kWaveIn, 2, MMSYSERR_BADDEVICEID, ""},
      // The port's name already names the card.
      {Query::kMidiOut, 0, MMSYSERR_NOERROR, "Keystation 49e MIDI 1"},
      {Query::kMidiOut, 1, MMSYSERR_BADDEVICEID, ""},
      {Query::kMidiIn, 0, MMSYSERR_NOERROR, "Keystation 49e MIDI 1"},
      {Query::kMidiIn, 1, MMSYSERR_BADDEVICEID, ""},
      {Query::kAux, 0, MMSYSERR_BADDEVICEID, ""},
      {Query::kMixer, 0, MMSYSERR_NOERROR, "HDA Intel PCH: Realtek ALC255"},
      {Query::kMixer, 1, MMSYSERR_NOERROR, "Logitech USB Headset: USB Mixer"},
      // The keyboard has no controls, so no mixer.
      {Query::kMixer, 2, MMSYSERR_BADDEVICEID, ""},
      {Query::kWaveOut, 0xFFFFFFFF, MMSYSERR_BADDEVICEID, ""},
  };
  for (const Case& c : cases) {
    const Answer answer = Ask(multimedia, c.query, c.id);
    EXPECT_EQ(answer.result, c.result) << static_cast<int>(c.query) << " #" << c.id;
    EXPECT_EQ(answer.name, c.name) << static_cast<int>(c.query) << " #" << c.id;
    if (answer.result != MMSYSERR_NOERROR) continue;
    EXPECT_EQ(answer.version, 0x0601u) << c.name;
    EXPECT_EQ(answer.mid, MM_UNMAPPED) << c.name;
    EXPECT_EQ(answer.pid, MM_PID_UNMAPPED) << c.name;
  }
}

TEST(HostSound, AMachineWithoutCardsHasNoDeviceOfAnyKind) {
  RecordedAlsa source(AlsaMachine{{}, "", "6.18.0"});
  AlsaMultimedia multimedia(source);
  for (const Query query : {Query::kWaveOut, Query::kWaveIn, Query::kMidiOut, Query::kMidiIn, Query::kAux,
                            Query::kMixer})
    EXPECT_EQ(Ask(multimedia, query, 0).result, MMSYSERR_BADDEVICEID) << static_cast<int>(query);
}

TEST(HostSound, ReadsTheCardsOnceOnTheFirstQuery) {
  RecordedAlsa source(Laptop());
  AlsaMultimedia multimedia(source);
  EXPECT_EQ(source.reads, 0) << "read before anything asked";
  for (const Query query : {Query::kWaveOut, Query::kWaveIn, Query::kMidiOut, Query::kMidiIn, Query::kAux,
                            Query::kMixer})
    Ask(multimedia, query, 0);
  Ask(multimedia, Query::kWaveOut, 3);
  EXPECT_EQ(source.reads, 1);
}

// The cards fact the service rendered: how many and the first one's name,
// or why there are none; nothing before the first query.
TEST(HostSound, RendersTheCardsFactItReadWithItsOriginOrReason) {
  struct Case {
    const char* name;
    AlsaMachine machine;
    std::optional<std::string> unanswered;
    std::optional<std::size_t> count;
    std::string origin;
  };
  const Case cases[] = {
      {"three cards", Laptop(), std::nullopt, 3, "ALSA: 3 cards, the first HDA Intel PCH"},
      {"no card", AlsaMachine{{}, "", "6.18.0"}, std::nullopt, std::nullopt, "ALSA lists no sound card"},
      {"cards that did not answer", AlsaMachine{{}, "", "6.18.0"}, "libasound did not answer within 2 s",
       std::nullopt, "libasound did not answer within 2 s"},
  };
  for (const Case& c : cases) {
    RecordedAlsa source(c.machine);
    source.unanswered = c.unanswered;
    AlsaMultimedia multimedia(source);
    EXPECT_FALSE(multimedia.RenderedCards()) << c.name;
    Ask(multimedia, Query::kMixer, 0);
    const auto cards = multimedia.RenderedCards();
    ASSERT_TRUE(cards) << c.name;
    EXPECT_EQ(cards->value, c.count) << c.name;
    EXPECT_EQ(cards->origin, c.origin) << c.name;
  }
}

TEST(HostSound, MidiOutputPortsReportAPortOnAllChannels) {
  RecordedAlsa source(Laptop());
  AlsaMultimedia multimedia(source);
  MIDIOUTCAPSA caps{};
  ASSERT_EQ(multimedia.midiOutGetDevCapsA(0, &caps, sizeof caps), MMSYSERR_NOERROR);
  EXPECT_EQ(caps.wTechnology, MOD_MIDIPORT);
  EXPECT_EQ(caps.wChannelMask, 0xFFFF);
  EXPECT_EQ(caps.wVoices, 0);
  EXPECT_EQ(caps.wNotes, 0);
  WAVEOUTCAPSA wave{};
  ASSERT_EQ(multimedia.waveOutGetDevCapsA(0, &wave, sizeof wave), MMSYSERR_NOERROR);
  EXPECT_EQ(wave.dwFormats, 0u) << "formats need an open PCM";
  EXPECT_EQ(wave.wChannels, 0);
}

TEST(HostSound, ProductNamesFitTheRecordWithoutSplittingACharacter) {
  struct Case {
    const char* card;
    const char* device;
    const char* expected;
  } const cases[] = {
      {"HDA Intel PCH", "ALC255 Analog", "HDA Intel PCH: ALC255 Analog"},
      {"Logitech USB Headset H340", "USB Audio", "Logitech USB Headset H340: USB A"},  // 32 characters
      {"Keystation 49e", "Keystation 49e MIDI 1", "Keystation 49e MIDI 1"},
      {"Loopback", "", "Loopback"},
      {"", "Loopback PCM", "Loopback PCM"},
      // UTF-8 "é" in bytes 31 and 32 is left out whole; in bytes 30 and 31 it fits.
      {"Sound Blaster Audigy Rx", "Bistro\xC3\xA9", "Sound Blaster Audigy Rx: Bistro"},
      {"Sound Blaster Audigy R", "Bistro\xC3\xA9", "Sound Blaster Audigy R: Bistro\xC3\xA9"},
  };
  for (const Case& c : cases) {
    AlsaCard card;
    card.name = c.card;
    card.playback = {{0, "pcm", c.device}};
    const AlsaDeviceTable table = BuildDeviceTable({{card}, kVersionText, ""});
    ASSERT_EQ(table.waveOut.size(), 1u);
    EXPECT_EQ(table.waveOut[0].productName, c.expected) << c.card << " / " << c.device;
    EXPECT_LE(table.waveOut[0].productName.size(), static_cast<std::size_t>(MAXPNAMELEN));
  }
}

TEST(HostSound, ANameOfAllThirtyTwoCharactersFillsTheFieldWithoutATerminator) {
  AlsaCard card;
  card.name = "Logitech USB Headset H340";
  card.capture = {{0, "pcm", "USB Audio"}};
  RecordedAlsa source({{card}, kVersionText, ""});
  AlsaMultimedia multimedia(source);
  WAVEINCAPSA caps{};
  std::memset(&caps, 0xAB, sizeof caps);
  ASSERT_EQ(multimedia.waveInGetDevCapsA(0, &caps, sizeof caps), MMSYSERR_NOERROR);
  EXPECT_EQ(std::string(caps.szPname, MAXPNAMELEN), "Logitech USB Headset H340: USB A");
}

TEST(HostSound, DriverVersionFromTheAlsaVersionTextOrTheKernelRelease) {
  struct Case {
    const char* text;
    const char* release;
    MMVERSION expected;
  } const cases[] = {
      {kVersionText, "9.9.9", 0x0601},
      {"Advanced Linux Sound Architecture Driver Version k6.18.44-fc-v4990.", "", 0x0612},
      {"Advanced Linux Sound Architecture Driver Version 1.0.25.", "", 0x0100},  // before kernels named it
      {"Advanced Linux Sound Architecture Driver Version 1.2.21.\nCompiled on Oct  3 2009.", "", 0x0102},
      {"", "5.15.0-91-generic", 0x050F},  // /proc/asound hidden
      {"garbage", "6.1.0-18-amd64", 0x0601},
      {"Advanced Linux Sound Architecture Driver Version k6.", "", 0},
      {"", "", 0},
      {"", "not a release", 0},
      {"", "300.2", 0x2C02},  // a part beyond a byte keeps its low byte
  };
  for (const Case& c : cases) EXPECT_EQ(AlsaDriverVersion(c.text, c.release), c.expected) << c.text << "|" << c.release;
}

}  // namespace
