// The sound record read from recorded ALSA answers, and the host's
// multimedia devices rendered from it: an HD-audio laptop with a USB headset
// and a MIDI keyboard, and a machine without cards.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/answer_places.h"
#include "platform/host/facts/alsa_facts.h"
#include "platform/host/facts/rendered_facts.h"
#include "platform/host/sound/alsa_devices.h"
#include "platform/host/sound/alsa_multimedia.h"
#include "platform/multimedia.h"
#include "tests/recorded/recorded_sources.h"

namespace {

using namespace platform;
using namespace platform::host;
using velmar::testing::RecordedAlsa;

// The version here and the release that Laptop() pairs with it both come out as 6.1, so the laptop
// tests cannot tell which of the two was read. The driver version test sets this text against the
// release 9.9.9 to settle that.
constexpr const char* kVersionText = "Advanced Linux Sound Architecture Driver Version k6.1.0-18-amd64.";

// The PCM numbers have gaps (0, 3, 7, 8, 9, 10), so a wave-out id cannot be mistaken for a PCM
// number: "HDMI 0" is PCM 3 but wave-out id 1, and "HDMI 4" is PCM 10 but id 5. The nonzero
// control count is what gives the card a mixer.
AlsaCard LaptopCard() {
  AlsaCard card;
  card.index = 0;
  card.id = "PCH";
  card.driver = "HDA-Intel";
  card.name = "HDA Intel PCH";
  card.longName = "HDA Intel PCH at 0xdf240000 irq 131";
  card.mixerName = "Realtek ALC255";
  card.controls = 41;
  // An entry holds the PCM device number and then two texts. The last text is the one product
  // names are built from; tests that put "pcm" in the middle expect it nowhere in the result.
  card.playback = {{0, "ALC255 Analog", "ALC255 Analog"}, {3, "HDMI 0", "HDMI 0"}, {7, "HDMI 1", "HDMI 1"},
                   {8, "HDMI 2", "HDMI 2"},                {9, "HDMI 3", "HDMI 3"}, {10, "HDMI 4", "HDMI 4"}};
  card.capture = {{0, "ALC255 Analog", "ALC255 Analog"}};
  return card;
}

// As the second card, its devices follow the laptop's: its playback PCM becomes wave-out id 6
// after the laptop's six, its capture PCM wave-in id 1, and its mixer id 1. It has no MIDI ports,
// which the test of rendered sources uses for its missing-MIDI case.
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
  // The numbers are the raw MIDI device and its subdevice, followed by the device's name and the
  // subdevice's own name. The subdevice's name is preferred, and the device's stands in when that
  // one is empty.
  card.midiOutputs = {{0, 0, "Keystation 49e", "Keystation 49e MIDI 1"}};
  card.midiInputs = {{0, 0, "Keystation 49e", "Keystation 49e MIDI 1"}};
  return card;
}

// The order of the cards matters: device ids run through this list, and the first card's name
// appears in the origin texts. Changing the order or adding a device shifts the ids and texts that
// the tests below expect.
AlsaMachine Laptop() { return {{LaptopCard(), HeadsetCard(), KeyboardCard()}, kVersionText, "6.1.0-18-amd64"}; }

// Lets tables and loops treat six calls with different record types alike. Failure messages print
// the value as its number, from 0 for kWaveOut to 5 for kMixer.
enum class Query { kWaveOut, kWaveIn, kMidiOut, kMidiIn, kAux, kMixer };

// A query's result and, on success, its product name and driver version.
struct Answer {
  // Starts as an error that no test expects, so an answer that was never filled in matches neither
  // a success nor MMSYSERR_BADDEVICEID.
  MMRESULT result = MMSYSERR_ERROR;
  std::string name;
  MMVERSION version = 0;
  WORD mid = 0;
  WORD pid = 0;
};

// Record is deduced from the member function passed in, so one body serves the six capability
// records. This works because they share the field names szPname, vDriverVersion, wMid and wPid; a
// record without one of them would not compile here.
template <typename Record>
Answer Fetch(MMRESULT (MultimediaServices::*query)(UINT, Record*, UINT), MultimediaServices& services, UINT id) {
  Record record{};
  // A field the call skipped would read back as 0xABAB or the like and fail its comparison,
  // whereas a zeroed record could let it pass as a real zero.
  std::memset(&record, 0xAB, sizeof record);  // nothing of the caller's bytes may survive a success
  Answer answer;
  answer.result = (services.*query)(id, &record, sizeof record);
  // After a failure the record may still hold the fill bytes, so nothing is taken from it. The
  // name stays empty, which is what the failing rows of the tables expect.
  if (answer.result != MMSYSERR_NOERROR) return answer;
  // A name of the full 32 characters has no terminator, so the search for one must stop at
  // MAXPNAMELEN or it would run on into the neighbouring fields.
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
  // Reached only by a value outside the enumeration. Without a default label in the switch,
  // compilers can warn when a new Query value has no case.
  return {};
}

// Checks the ids at both ends of a card's range and the first one past the last device. For
// wave-out, ids 0 to 5 belong to the laptop card, 6 to the headset, and 7 is refused. The largest
// UINT is refused as well, so a bounds check must not wrap around, for example by adding one to
// the id first.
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
    // A refused query carries no version or ids to compare.
    if (answer.result != MMSYSERR_NOERROR) continue;
    // Version 6.1 packed with the major part in the high byte and the minor part in the low byte.
    EXPECT_EQ(answer.version, 0x0601u) << c.name;
    EXPECT_EQ(answer.mid, MM_UNMAPPED) << c.name;
    EXPECT_EQ(answer.pid, MM_PID_UNMAPPED) << c.name;
  }
}

TEST(HostSound, AMachineWithoutCardsHasNoDeviceOfAnyKind) {
  // The kernel release is still given, so a known driver version must not be enough to make a
  // device appear.
  RecordedAlsa source(AlsaMachine{{}, "", "6.18.0"});
  AlsaMultimedia multimedia(source);
  for (const Query query : {Query::kWaveOut, Query::kWaveIn, Query::kMidiOut, Query::kMidiIn, Query::kAux,
                            Query::kMixer})
    EXPECT_EQ(Ask(multimedia, query, 0).result, MMSYSERR_BADDEVICEID) << static_cast<int>(query);
}

// Constructing the multimedia object must not read the cards. The first query does, and the
// queries after it are answered from what that read gave, whatever their kind or device.
TEST(HostSound, ReadsTheCardsOnceOnTheFirstQuery) {
  RecordedAlsa source(Laptop());
  AlsaMultimedia multimedia(source);
  EXPECT_EQ(source.reads, 0) << "read before anything asked";
  for (const Query query : {Query::kWaveOut, Query::kWaveIn, Query::kMidiOut, Query::kMidiIn, Query::kAux,
                            Query::kMixer})
    Ask(multimedia, query, 0);
  // Asks for a later device of a kind already queried, so the seven queries together must still
  // count as one read.
  Ask(multimedia, Query::kWaveOut, 3);
  EXPECT_EQ(source.reads, 1);
}

// The cards fact: how many and the first one's name, or why there are none.
TEST(HostSound, ReadsTheCardsFactWithItsOriginOrReason) {
  struct Case {
    const char* name;
    AlsaMachine machine;
    // When set, the recorded source acts as if the cards gave no answer, and this text becomes the
    // fact's origin.
    std::optional<std::string> unanswered;
    std::optional<std::size_t> count;
    std::string origin;
  };
  // A machine without cards yields an empty count, not zero, and so do cards that did not answer.
  // The two differ in the origin alone, which is why it is compared in each case.
  const Case cases[] = {
      {"three cards", Laptop(), std::nullopt, 3, "ALSA: 3 cards, the first HDA Intel PCH"},
      {"no card", AlsaMachine{{}, "", "6.18.0"}, std::nullopt, std::nullopt, "ALSA lists no sound card"},
      {"cards that did not answer", AlsaMachine{{}, "", "6.18.0"}, "libasound did not answer within 2 s",
       std::nullopt, "libasound did not answer within 2 s"},
  };
  for (const Case& c : cases) {
    RecordedAlsa source(c.machine);
    source.unanswered = c.unanswered;
    const AlsaFacts facts = ReadAlsaFacts(source);
    EXPECT_EQ(facts.cards.value, c.count) << c.name;
    EXPECT_EQ(facts.cards.origin, c.origin) << c.name;
  }
}

// A kind's devices as the sound record holds them: each name whole, with
// where it was read.
struct Named {
  std::string name;
  std::string origin;
  bool operator==(const Named&) const = default;
};
// A kind whose list is not known gives an empty vector, while a device in a known list that has no
// name gives "(none)". The two therefore stay distinguishable in a comparison.
std::vector<Named> NamesOf(const AlsaDevices& devices) {
  std::vector<Named> names;
  if (!devices.Known()) return names;
  for (const auto& device : *devices.value) names.push_back({device.value.value_or("(none)"), device.origin});
  return names;
}
// GoogleTest finds this by argument-dependent lookup when it prints a mismatch, so it has to stay
// in the same namespace as Named. Without it the failure would show raw bytes instead of names.
std::ostream& operator<<(std::ostream& out, const Named& named) {
  return out << named.name << " <" << named.origin << ">";
}

// Ports, PCMs and controls stay at their defaults, so a test adds just the devices it is about.
// With the control count left alone the card has no mixer.
AlsaCard CardNamed(int index, const char* name) {
  AlsaCard card;
  card.index = index;
  card.name = name;
  return card;
}

// Each case puts one card on the machine and compares one kind's list, both names and origins. The
// card number in an origin is the card's index, not its place in the list: the lone cards with
// index 1 and 4 are reported as card 1 and card 4.
TEST(HostSound, TheSoundRecordNamesEachDeviceWithWhereItWasRead) {
  constexpr const char* kRead = "libasound, as recorded: card ";
  struct Case {
    const char* name;
    AlsaCard card;
    // Selects which list of AlsaFacts the case looks at, so one loop can cover playback, capture,
    // MIDI and mixers.
    AlsaDevices AlsaFacts::*kind;
    std::vector<Named> expected;
  };
  AlsaCard twoPcms = CardNamed(1, "HDA Intel PCH");
  // The first name lacks the card's name and gets it as a prefix. The second already contains it
  // and is used alone, and its origin then mentions the device's name but not the card's.
  twoPcms.playback = {{0, "pcm", "ALC255 Analog"}, {3, "pcm", "HDA Intel PCH HDMI"}};
  AlsaCard unnamedDevice = CardNamed(4, "Loopback");
  unnamedDevice.capture = {{2, "pcm", ""}};
  AlsaCard unnamedCard = CardNamed(0, "");
  unnamedCard.capture = {{1, "pcm", "Loopback PCM"}};
  // Whole in the record; only the answer is cut to the platform's field.
  AlsaCard longName = CardNamed(0, "Sound Blaster Audigy Rx");
  // Joined with the card's name this makes 55 bytes, well over the 32 of the answer's field, and
  // the record must keep them all. The space after \xA9 also ends the escape; a hex digit directly
  // behind it would be read as part of it.
  longName.playback = {{0, "pcm", "Bistro\xC3\xA9 Analog Front Speakers"}};
  AlsaCard keyboard = KeyboardCard();
  // The empty last text makes this port fall back to its device's name. Device 1 and subdevice 3
  // differ so that the origin shows which number went where.
  keyboard.midiOutputs.push_back({1, 3, "Keystation 49e Port", ""});
  AlsaCard mixers = LaptopCard();
  const Case cases[] = {
      {"card and device named", twoPcms, &AlsaFacts::playback,
       {{"HDA Intel PCH: ALC255 Analog", std::string(kRead) + "1's name and its PCM device 0's playback name"},
        {"HDA Intel PCH HDMI", std::string(kRead) + "1's PCM device 3's playback name"}}},
      {"a device without a name", unnamedDevice, &AlsaFacts::capture,
       {{"Loopback", std::string(kRead) + "4's name; its PCM device 2's capture name is empty"}}},
      {"a card without a name", unnamedCard, &AlsaFacts::capture,
       {{"Loopback PCM", std::string(kRead) + "0's PCM device 1's capture name"}}},
      {"a long name", longName, &AlsaFacts::playback,
       {{"Sound Blaster Audigy Rx: Bistro\xC3\xA9 Analog Front Speakers",
         std::string(kRead) + "0's name and its PCM device 0's playback name"}}},
      {"MIDI ports by their own name, else their device's", keyboard, &AlsaFacts::midiOutputs,
       {{"Keystation 49e MIDI 1", std::string(kRead) + "2's raw MIDI device 0's output subdevice 0's name"},
        {"Keystation 49e Port",
         std::string(kRead) + "2's raw MIDI device 1's name (its output subdevice 3 has none of its own)"}}},
      {"MIDI input", keyboard, &AlsaFacts::midiInputs,
       {{"Keystation 49e MIDI 1", std::string(kRead) + "2's raw MIDI device 0's input subdevice 0's name"}}},
      {"the mixer of a card with controls", mixers, &AlsaFacts::mixers,
       {{"HDA Intel PCH: Realtek ALC255", std::string(kRead) + "0's name and its mixer name"}}},
  };
  for (const Case& c : cases) {
    RecordedAlsa source(AlsaMachine{{c.card}, kVersionText, ""});
    const AlsaFacts facts = ReadAlsaFacts(source);
    EXPECT_EQ(NamesOf(facts.*c.kind), c.expected) << c.name;
    // A known list has an origin of its own, the summary of the cards, apart from the origin of
    // each device in it. For an unknown list the origin would be a reason instead, and the
    // comparison above has already failed then.
    if ((facts.*c.kind).Known()) {
      EXPECT_EQ((facts.*c.kind).origin, "ALSA: 1 cards, the first " + c.card.name) << c.name;
    }
  }
}

// Why a kind has no device: no card, the cards did not answer, or none of
// them has one of the kind.
TEST(HostSound, TheSoundRecordSaysWhyAKindHasNoDevice) {
  AlsaCard playbackOnly = CardNamed(0, "Loopback");
  playbackOnly.playback = {{0, "pcm", "Loopback PCM"}};
  struct Case {
    const char* name;
    AlsaMachine machine;
    std::optional<std::string> unanswered;
    AlsaDevices AlsaFacts::*kind;
    std::string why;
  };
  // The reasons have an order: cards that did not answer come first, then a machine without cards,
  // and then a kind that none of the cards has. The last one extends the summary of the cards, so
  // it still tells how many there were and which came first.
  const Case cases[] = {
      {"no card", AlsaMachine{{}, "", "6.18.0"}, std::nullopt, &AlsaFacts::playback, "ALSA lists no sound card"},
      {"no card, no mixer", AlsaMachine{{}, "", "6.18.0"}, std::nullopt, &AlsaFacts::mixers,
       "ALSA lists no sound card"},
      // Cards a recording holds are not listed where the cards did not answer.
      {"cards that did not answer", Laptop(), "libasound did not answer within 2 s", &AlsaFacts::playback,
       "libasound did not answer within 2 s"},
      {"no capture", {{playbackOnly}, kVersionText, ""}, std::nullopt, &AlsaFacts::capture,
       "ALSA: 1 cards, the first Loopback, none with a capture device"},
      {"no MIDI output", {{playbackOnly}, kVersionText, ""}, std::nullopt, &AlsaFacts::midiOutputs,
       "ALSA: 1 cards, the first Loopback, none with a MIDI output"},
      {"no MIDI input", {{playbackOnly}, kVersionText, ""}, std::nullopt, &AlsaFacts::midiInputs,
       "ALSA: 1 cards, the first Loopback, none with a MIDI input"},
      {"no controls", {{playbackOnly}, kVersionText, ""}, std::nullopt, &AlsaFacts::mixers,
       "ALSA: 1 cards, the first Loopback, none with control elements"},
      {"no playback", {{KeyboardCard()}, kVersionText, ""}, std::nullopt, &AlsaFacts::playback,
       "ALSA: 1 cards, the first Keystation 49e, none with a playback device"},
  };
  for (const Case& c : cases) {
    RecordedAlsa source(c.machine);
    source.unanswered = c.unanswered;
    // The list is copied out because the facts are a temporary that is gone at the end of this
    // statement.
    const AlsaDevices devices = ReadAlsaFacts(source).*c.kind;
    EXPECT_FALSE(devices.Known()) << c.name;
    EXPECT_EQ(devices.origin, c.why) << c.name;
  }
}

// What each answer about device 0 rendered its product name from, as the
// report of sources tells it; nothing before the first query, and only the
// kinds asked.
TEST(HostSound, RendersWhereEachFirstDevicesProductNameCameFrom) {
  using answers::AnswerPlace;
  using answers::kProductName;
  // This text is expected on each machine below, even where the cards did not answer, because the
  // answer about auxiliary devices does not depend on the cards.
  const std::string aux = "Linux has no auxiliary audio devices (the CD player's line)";
  AlsaCard headset = HeadsetCard();
  struct Case {
    const char* name;
    AlsaMachine machine;
    std::optional<std::string> unanswered;
    std::map<std::string, std::pair<AnswerKind, std::string>> expected;  // by call
  };
  const std::string first = "ALSA: 3 cards, the first HDA Intel PCH";
  const std::string none = "ALSA lists no sound card";
  const std::string stuck = "libasound did not answer within 2 s";
  const std::string headsetCards = "ALSA: 1 cards, the first Logitech USB Headset";
  // A kind that has a device is kSource with the summary of the cards. A kind without one is
  // kMissing with the same reason that the sound record gives. The headset shows both on one
  // machine: its wave and mixer calls have a source, its MIDI calls are missing.
  const Case cases[] = {
      {"three cards",
       Laptop(),
       std::nullopt,
       {{answers::kWaveOutGetDevCaps, {AnswerKind::kSource, first}},
        {answers::kWaveInGetDevCaps, {AnswerKind::kSource, first}},
        {answers::kMidiOutGetDevCaps, {AnswerKind::kSource, first}},
        {answers::kMidiInGetDevCaps, {AnswerKind::kSource, first}},
        {answers::kAuxGetDevCaps, {AnswerKind::kNoCounterpart, aux}},
        {answers::kMixerGetDevCaps, {AnswerKind::kSource, first}}}},
      {"a headset without MIDI",
       {{headset}, kVersionText, ""},
       std::nullopt,
       {{answers::kWaveOutGetDevCaps, {AnswerKind::kSource, headsetCards}},
        {answers::kWaveInGetDevCaps, {AnswerKind::kSource, headsetCards}},
        {answers::kMidiOutGetDevCaps, {AnswerKind::kMissing, headsetCards + ", none with a MIDI output"}},
        {answers::kMidiInGetDevCaps, {AnswerKind::kMissing, headsetCards + ", none with a MIDI input"}},
        {answers::kAuxGetDevCaps, {AnswerKind::kNoCounterpart, aux}},
        {answers::kMixerGetDevCaps, {AnswerKind::kSource, headsetCards}}}},
      {"no card",
       AlsaMachine{{}, "", "6.18.0"},
       std::nullopt,
       {{answers::kWaveOutGetDevCaps, {AnswerKind::kMissing, none}},
        {answers::kWaveInGetDevCaps, {AnswerKind::kMissing, none}},
        {answers::kMidiOutGetDevCaps, {AnswerKind::kMissing, none}},
        {answers::kMidiInGetDevCaps, {AnswerKind::kMissing, none}},
        {answers::kAuxGetDevCaps, {AnswerKind::kNoCounterpart, aux}},
        {answers::kMixerGetDevCaps, {AnswerKind::kMissing, none}}}},
      {"cards that did not answer",
       AlsaMachine{{}, "", "6.18.0"},
       stuck,
       {{answers::kWaveOutGetDevCaps, {AnswerKind::kMissing, stuck}},
        {answers::kWaveInGetDevCaps, {AnswerKind::kMissing, stuck}},
        {answers::kMidiOutGetDevCaps, {AnswerKind::kMissing, stuck}},
        {answers::kMidiInGetDevCaps, {AnswerKind::kMissing, stuck}},
        {answers::kAuxGetDevCaps, {AnswerKind::kNoCounterpart, aux}},
        {answers::kMixerGetDevCaps, {AnswerKind::kMissing, stuck}}}},
  };
  for (const Case& c : cases) {
    RecordedAlsa source(c.machine);
    source.unanswered = c.unanswered;
    AlsaMultimedia multimedia(source);
    RenderedFacts before;
    multimedia.Answers().AddTo(before.answers);
    EXPECT_TRUE(before.answers.empty()) << c.name;
    // A later device's answer renders nothing of the first device's.
    Ask(multimedia, Query::kWaveOut, 1);
    // A new, empty collection is used for each look at the answers, so anything found in it was
    // added by that one AddTo call. On the laptop id 1 exists and on the other machines it is
    // refused; neither may leave an answer about device 0.
    RenderedFacts later;
    multimedia.Answers().AddTo(later.answers);
    EXPECT_TRUE(later.answers.empty()) << c.name;
    for (const Query query : {Query::kWaveOut, Query::kWaveIn, Query::kMidiOut, Query::kMidiIn, Query::kAux,
                              Query::kMixer})
      Ask(multimedia, query, 0);
    RenderedFacts rendered;
    multimedia.Answers().AddTo(rendered.answers);
    // The loop below finds calls that are missing or wrong; comparing the sizes also catches an
    // answer that nobody expected.
    EXPECT_EQ(rendered.answers.size(), c.expected.size()) << c.name;
    for (const auto& [call, origin] : c.expected) {
      const auto found = rendered.answers.find(AnswerPlace(call, kProductName));
      // Has to be an ASSERT, since the iterator is dereferenced next. It ends the whole test, so
      // later cases are not run after a missing answer.
      ASSERT_NE(found, rendered.answers.end()) << c.name << ": " << call;
      EXPECT_EQ(found->second.kind, origin.first) << c.name << ": " << call;
      EXPECT_EQ(found->second.text, origin.second) << c.name << ": " << call;
    }
  }
}

// The port is reported with the channel mask full and with no voices or notes of its own. The
// wave-out half of the test expects formats and channels to be left at zero, since the answer
// comes from the card listing and no PCM is opened to find them.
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

// Names are limited to 32 bytes and cut only between whole UTF-8 characters. "Logitech USB Headset
// H340" and ": " take 27 bytes, which leaves room for "USB A". With an empty card or device name
// the other stands alone, without the colon.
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
    RecordedAlsa source({{card}, kVersionText, ""});
    // Builds the table directly from the facts, so the cut is checked as a string, before it is
    // copied into a fixed field.
    const AlsaDeviceTable table = BuildDeviceTable(ReadAlsaFacts(source));
    // Guards the index below: with an empty table, waveOut[0] would be out of bounds.
    ASSERT_EQ(table.waveOut.size(), 1u);
    EXPECT_EQ(table.waveOut[0].productName, c.expected) << c.card << " / " << c.device;
    // The limit is the full field size, not one less, because no byte is kept back for a
    // terminator.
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
  // The length is given explicitly because the field holds no zero byte to stop at. Treating
  // szPname as a C string here would read past its end.
  EXPECT_EQ(std::string(caps.szPname, MAXPNAMELEN), "Logitech USB Headset H340: USB A");
}

// The driver version as the sound record holds it, with where it was read
// or why there is none, and as the answers pack it.
TEST(HostSound, DriverVersionFromTheAlsaVersionTextOrTheKernelRelease) {
  // The parenthesis is left open on purpose: each case that uses this closes it with why the
  // version text was no help, either "gave nothing)" or "names no version)".
  const std::string kFromRelease = "uname: the kernel's release, whose part the ALSA driver is (/proc/asound/version ";
  struct Case {
    // An empty text or release stands for a source that gave nothing. The text is tried first and
    // wins when it names a version, as the first case shows with 6.1 over the release 9.9.9.
    const char* text;
    const char* release;
    std::optional<AlsaVersion> version;
    std::string origin;
    // The parts are packed one byte each, so 6.18 becomes 0x0612, as 18 is 0x12. Anything after
    // the second part is dropped: 1.0.25 gives 0x0100. For 300.2 the record keeps 300, which is
    // 0x12C, and the packed form keeps 0x2C, giving 0x2C02.
    MMVERSION expected;
  } const cases[] = {
      {kVersionText, "9.9.9", AlsaVersion{6, 1}, "/proc/asound/version", 0x0601},
      {"Advanced Linux Sound Architecture Driver Version k6.18.44-fc-v4990.", "", AlsaVersion{6, 18},
       "/proc/asound/version", 0x0612},
      // Before kernels named it.
      {"Advanced Linux Sound Architecture Driver Version 1.0.25.", "", AlsaVersion{1, 0}, "/proc/asound/version",
       0x0100},
      {"Advanced Linux Sound Architecture Driver Version 1.2.21.\nCompiled on Oct  3 2009.", "", AlsaVersion{1, 2},
       "/proc/asound/version", 0x0102},
      // /proc/asound hidden.
      {"", "5.15.0-91-generic", AlsaVersion{5, 15}, kFromRelease + "gave nothing)", 0x050F},
      {"garbage", "6.1.0-18-amd64", AlsaVersion{6, 1}, kFromRelease + "names no version)", 0x0601},
      {"Advanced Linux Sound Architecture Driver Version k6.", "", std::nullopt,
       "/proc/asound/version names no version, and uname gave no release", 0},
      {"", "", std::nullopt, "/proc/asound/version gave nothing, and uname gave no release", 0},
      {"", "not a release", std::nullopt,
       "/proc/asound/version gave nothing, nor does uname's release \"not a release\"", 0},
      // A part beyond a byte keeps its low byte.
      {"", "300.2", AlsaVersion{300, 2}, kFromRelease + "gave nothing)", 0x2C02},
  };
  for (const Case& c : cases) {
    // The machine has no cards, so the version has to be read independently of whether any card is
    // found.
    RecordedAlsa source(AlsaMachine{{}, c.text, c.release});
    const Fact<AlsaVersion> version = ReadAlsaFacts(source).driverVersion;
    EXPECT_EQ(version.value, c.version) << c.text << "|" << c.release;
    EXPECT_EQ(version.origin, c.origin) << c.text << "|" << c.release;
    // A version that is not known packs to 0, so the three cases without one expect 0 here while
    // their origin says why.
    EXPECT_EQ(PackedDriverVersion(version), c.expected) << c.text << "|" << c.release;
  }
}

}  // namespace
