// The fields of the platform calls' answers that the snapshot publishes a
// property from, named once for the host services that render each answer's
// origin and the report of sources that tells it: the analogue, for calls,
// of the registry value places in registry_names.h.
#pragma once

#include <string>
#include <string_view>

namespace platform::answers {

// --- Calls, as the platform names them.

inline constexpr char kWaveOutGetDevCaps[] = "waveOutGetDevCapsA";
inline constexpr char kWaveInGetDevCaps[] = "waveInGetDevCapsA";
inline constexpr char kMidiOutGetDevCaps[] = "midiOutGetDevCapsA";
inline constexpr char kMidiInGetDevCaps[] = "midiInGetDevCapsA";
inline constexpr char kAuxGetDevCaps[] = "auxGetDevCapsA";
inline constexpr char kMixerGetDevCaps[] = "mixerGetDevCapsA";
inline constexpr char kEnumPrinters[] = "EnumPrintersA";

// --- Fields.

inline constexpr char kProductName[] = "szPname";
// The printer list's entries are the listed printers' names; the entry
// the list makes current is the one published.
inline constexpr char kPrinterName[] = "pPrinterName";

// What a call's answer is asked about: nothing more than the call, or the
// drive the component selected (its root, "C:\").
enum class Argument { kNone, kSelectedDrive };

// The answer field a published property is read from.
struct PropertyAnswerPlace {
  std::string_view property;
  std::string_view call;
  std::string_view field;
  Argument argument = Argument::kNone;
};

// Every published property the snapshot reads from a platform call's
// answer, in published order.
inline constexpr PropertyAnswerPlace kPropertyAnswerPlaces[] = {
    {"sndWaveIn", kWaveInGetDevCaps, kProductName},
    {"sndWaveOut", kWaveOutGetDevCaps, kProductName},
    {"sndMIDIIn", kMidiInGetDevCaps, kProductName},
    {"sndMIDIOut", kMidiOutGetDevCaps, kProductName},
    {"sndAUX", kAuxGetDevCaps, kProductName},
    {"sndMixer", kMixerGetDevCaps, kProductName},
    {"prnName", kEnumPrinters, kPrinterName},
};

// The place of a property's answer field; null for a property no call's
// answer fills.
constexpr const PropertyAnswerPlace* FindPropertyAnswerPlace(std::string_view property) {
  for (const PropertyAnswerPlace& place : kPropertyAnswerPlaces)
    if (place.property == property) return &place;
  return nullptr;
}

// An answer's place as the rendered origins are kept by: "call.field", or
// "call(argument).field" for an answer about one thing ("C:\").
inline std::string AnswerPlace(std::string_view call, std::string_view field, std::string_view argument = {}) {
  std::string place(call);
  if (!argument.empty()) place += "(" + std::string(argument) + ")";
  return place + "." + std::string(field);
}

}  // namespace platform::answers
