// The multimedia library's device capability queries: wave output and
// input, MIDI output and input, auxiliary audio and mixer devices.
//
// Each query fills a record of the size the caller names, never more: a
// smaller size receives only the record's first bytes. Devices are numbered
// from 0 within their kind.
#pragma once

#include "platform/machine.h"
#include "platform/win32_types.h"

namespace platform {

using MMRESULT = UINT;
using MMVERSION = UINT;  // low 16 bits: major version in the high byte, minor in the low byte

inline constexpr MMRESULT MMSYSERR_NOERROR = 0;
inline constexpr MMRESULT MMSYSERR_ERROR = 1;
inline constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;  // no device of that number
inline constexpr MMRESULT MMSYSERR_NODRIVER = 6;
inline constexpr MMRESULT MMSYSERR_INVALPARAM = 11;  // no record to fill

// The identifiers of a maker, and of its product, that has no registered one.
inline constexpr WORD MM_UNMAPPED = 0xFFFF;
inline constexpr WORD MM_PID_UNMAPPED = 0xFFFF;

// Product names are this many characters, zero-terminated unless they fill all of them.
inline constexpr int MAXPNAMELEN = 32;

// Every record starts with these fields, in this order.
#define VELMAR_DEVICE_CAPS_START \
  WORD wMid;                     \
  WORD wPid;                     \
  MMVERSION vDriverVersion;      \
  char szPname[MAXPNAMELEN];

struct WAVEOUTCAPSA {
  VELMAR_DEVICE_CAPS_START
  DWORD dwFormats;
  WORD wChannels;
  WORD wReserved1;
  DWORD dwSupport;
};
struct WAVEINCAPSA {
  VELMAR_DEVICE_CAPS_START
  DWORD dwFormats;
  WORD wChannels;
  WORD wReserved1;
};
struct MIDIOUTCAPSA {
  VELMAR_DEVICE_CAPS_START
  WORD wTechnology;
  WORD wVoices;
  WORD wNotes;
  WORD wChannelMask;
  DWORD dwSupport;
};
struct MIDIINCAPSA {
  VELMAR_DEVICE_CAPS_START
  DWORD dwSupport;
};
struct AUXCAPSA {
  VELMAR_DEVICE_CAPS_START
  WORD wTechnology;
  WORD wReserved1;
  DWORD dwSupport;
};
struct MIXERCAPSA {
  VELMAR_DEVICE_CAPS_START
  DWORD fdwSupport;
  DWORD cDestinations;
};
#undef VELMAR_DEVICE_CAPS_START

static_assert(sizeof(WAVEOUTCAPSA) == 52, "WAVEOUTCAPSA has its platform size");
static_assert(sizeof(WAVEINCAPSA) == 48, "WAVEINCAPSA has its platform size");
static_assert(sizeof(MIDIOUTCAPSA) == 52, "MIDIOUTCAPSA has its platform size");
static_assert(sizeof(MIDIINCAPSA) == 44, "MIDIINCAPSA has its platform size");
static_assert(sizeof(AUXCAPSA) == 48, "AUXCAPSA has its platform size");
static_assert(sizeof(MIXERCAPSA) == 48, "MIXERCAPSA has its platform size");

// MIDI output technologies.
inline constexpr WORD MOD_MIDIPORT = 1;  // an output port
inline constexpr WORD MOD_SYNTH = 2;
// Auxiliary technologies.
inline constexpr WORD AUXCAPS_CDAUDIO = 1;

class MultimediaServices {
 public:
  virtual ~MultimediaServices() = default;

  // MMSYSERR_NOERROR with the first `size` bytes of the record filled;
  // MMSYSERR_BADDEVICEID when there is no device of that number,
  // MMSYSERR_INVALPARAM for a null record.
  virtual MMRESULT waveOutGetDevCapsA(UINT deviceId, WAVEOUTCAPSA* caps, UINT size) = 0;
  virtual MMRESULT waveInGetDevCapsA(UINT deviceId, WAVEINCAPSA* caps, UINT size) = 0;
  virtual MMRESULT midiOutGetDevCapsA(UINT deviceId, MIDIOUTCAPSA* caps, UINT size) = 0;
  virtual MMRESULT midiInGetDevCapsA(UINT deviceId, MIDIINCAPSA* caps, UINT size) = 0;
  virtual MMRESULT auxGetDevCapsA(UINT deviceId, AUXCAPSA* caps, UINT size) = 0;
  virtual MMRESULT mixerGetDevCapsA(UINT deviceId, MIXERCAPSA* caps, UINT size) = 0;
};

inline MultimediaServices& Multimedia() { return *CurrentMachine().multimedia; }

inline MMRESULT waveOutGetDevCapsA(UINT deviceId, WAVEOUTCAPSA* caps, UINT size) {
  return Multimedia().waveOutGetDevCapsA(deviceId, caps, size);
}
inline MMRESULT waveInGetDevCapsA(UINT deviceId, WAVEINCAPSA* caps, UINT size) {
  return Multimedia().waveInGetDevCapsA(deviceId, caps, size);
}
inline MMRESULT midiOutGetDevCapsA(UINT deviceId, MIDIOUTCAPSA* caps, UINT size) {
  return Multimedia().midiOutGetDevCapsA(deviceId, caps, size);
}
inline MMRESULT midiInGetDevCapsA(UINT deviceId, MIDIINCAPSA* caps, UINT size) {
  return Multimedia().midiInGetDevCapsA(deviceId, caps, size);
}
inline MMRESULT auxGetDevCapsA(UINT deviceId, AUXCAPSA* caps, UINT size) {
  return Multimedia().auxGetDevCapsA(deviceId, caps, size);
}
inline MMRESULT mixerGetDevCapsA(UINT deviceId, MIXERCAPSA* caps, UINT size) {
  return Multimedia().mixerGetDevCapsA(deviceId, caps, size);
}

}  // namespace platform
