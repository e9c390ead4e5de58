/*
 * Answers six capability queries along one path. Each public method hands its device kind to
 * Answer, which has the derived class's QueryDevice describe the device, lets the matching Fill
 * overload build a complete record, and copies out as much as the caller's size allows. On an
 * error the caller's record stays untouched.
 */
#include "platform/multimedia_engine/multimedia_engine.h"

#include <algorithm>
#include <cstring>

namespace platform::engine {
namespace {

template <typename Record>
void FillStart(Record& r, const DeviceCapabilities& d) {
  r.wMid = d.manufacturerId;
  r.wPid = d.productId;
  r.vDriverVersion = d.driverVersion;
  // Copies no terminating zero; the record must arrive zeroed, as Answer provides. A name of 5
  // characters leaves 27 zeros behind it, one of 32 or more leaves none.
  std::memcpy(r.szPname, d.productName.data(), std::min<std::size_t>(d.productName.size(), MAXPNAMELEN));
}

void Fill(WAVEOUTCAPSA& r, const DeviceCapabilities& d) {
  FillStart(r, d);
  r.dwFormats = d.formats;
  r.wChannels = d.channels;
  r.dwSupport = d.support;
}
void Fill(WAVEINCAPSA& r, const DeviceCapabilities& d) {
  FillStart(r, d);
  r.dwFormats = d.formats;
  r.wChannels = d.channels;
}
void Fill(MIDIOUTCAPSA& r, const DeviceCapabilities& d) {
  FillStart(r, d);
  r.wTechnology = d.technology;
  r.wVoices = d.voices;
  r.wNotes = d.notes;
  r.wChannelMask = d.channelMask;
  r.dwSupport = d.support;
}
void Fill(MIDIINCAPSA& r, const DeviceCapabilities& d) {
  FillStart(r, d);
  r.dwSupport = d.support;
}
void Fill(AUXCAPSA& r, const DeviceCapabilities& d) {
  FillStart(r, d);
  r.wTechnology = d.technology;
  r.dwSupport = d.support;
}
void Fill(MIXERCAPSA& r, const DeviceCapabilities& d) {
  FillStart(r, d);
  r.fdwSupport = d.support;
  r.cDestinations = d.destinations;
}

}  // namespace

// The type of caps selects the Fill overload, while kind selects the device, so callers must pass
// a matching pair.
template <typename Record>
MMRESULT MultimediaEngine::Answer(DeviceKind kind, UINT deviceId, Record* caps, UINT size) {
  // Tested before the device is looked up, so a null record gives this error even with a bad
  // device number.
  if (caps == nullptr) return MMSYSERR_INVALPARAM;
  DeviceCapabilities device;
  const MMRESULT result = QueryDevice(kind, deviceId, device);
  if (result != MMSYSERR_NOERROR) return result;
  // Zeroed first, so the name's tail and the reserved fields that Fill does not set reach the
  // caller as zeros.
  Record record{};
  Fill(record, device);
  // Never more than the caller's size: the caller's record may be shorter.
  std::memcpy(caps, &record, std::min<std::size_t>(size, sizeof record));
  return MMSYSERR_NOERROR;
}

MMRESULT MultimediaEngine::waveOutGetDevCapsA(UINT deviceId, WAVEOUTCAPSA* caps, UINT size) {
  return Answer(DeviceKind::kWaveOut, deviceId, caps, size);
}
MMRESULT MultimediaEngine::waveInGetDevCapsA(UINT deviceId, WAVEINCAPSA* caps, UINT size) {
  return Answer(DeviceKind::kWaveIn, deviceId, caps, size);
}
MMRESULT MultimediaEngine::midiOutGetDevCapsA(UINT deviceId, MIDIOUTCAPSA* caps, UINT size) {
  return Answer(DeviceKind::kMidiOut, deviceId, caps, size);
}
MMRESULT MultimediaEngine::midiInGetDevCapsA(UINT deviceId, MIDIINCAPSA* caps, UINT size) {
  return Answer(DeviceKind::kMidiIn, deviceId, caps, size);
}
MMRESULT MultimediaEngine::auxGetDevCapsA(UINT deviceId, AUXCAPSA* caps, UINT size) {
  return Answer(DeviceKind::kAux, deviceId, caps, size);
}
MMRESULT MultimediaEngine::mixerGetDevCapsA(UINT deviceId, MIXERCAPSA* caps, UINT size) {
  return Answer(DeviceKind::kMixer, deviceId, caps, size);
}

}  // namespace platform::engine
