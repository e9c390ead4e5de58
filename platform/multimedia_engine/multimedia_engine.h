// The six capability queries over a list of devices: each kind's record is
// built from what the device reports and handed out up to the size asked
// for. Host and fake side share it; each finds its devices its own way.
#pragma once

#include <string>

#include "platform/multimedia.h"

namespace platform::engine {

enum class DeviceKind { kWaveOut, kWaveIn, kMidiOut, kMidiIn, kAux, kMixer };

// What one device reports. Each kind's record takes the fields it has.
struct DeviceCapabilities {
  WORD manufacturerId = 0;
  WORD productId = 0;
  MMVERSION driverVersion = 0;
  // The first MAXPNAMELEN characters are kept; a name of that length or
  // more fills the field without a terminating zero.
  std::string productName;
  DWORD formats = 0;       // wave
  WORD channels = 0;       // wave
  WORD technology = 0;     // MIDI output, auxiliary
  WORD voices = 0;         // MIDI output
  WORD notes = 0;          // MIDI output
  WORD channelMask = 0;    // MIDI output
  DWORD support = 0;       // all but wave input
  DWORD destinations = 0;  // mixer
};

class MultimediaEngine : public MultimediaServices {
 public:
  MMRESULT waveOutGetDevCapsA(UINT deviceId, WAVEOUTCAPSA* caps, UINT size) override;
  MMRESULT waveInGetDevCapsA(UINT deviceId, WAVEINCAPSA* caps, UINT size) override;
  MMRESULT midiOutGetDevCapsA(UINT deviceId, MIDIOUTCAPSA* caps, UINT size) override;
  MMRESULT midiInGetDevCapsA(UINT deviceId, MIDIINCAPSA* caps, UINT size) override;
  MMRESULT auxGetDevCapsA(UINT deviceId, AUXCAPSA* caps, UINT size) override;
  MMRESULT mixerGetDevCapsA(UINT deviceId, MIXERCAPSA* caps, UINT size) override;

 protected:
  // Fills `device` with device `deviceId` of `kind` and answers
  // MMSYSERR_NOERROR, or answers why there is none (MMSYSERR_BADDEVICEID
  // for a number past the last device).
  virtual MMRESULT QueryDevice(DeviceKind kind, UINT deviceId, DeviceCapabilities& device) = 0;

 private:
  template <typename Record>
  MMRESULT Answer(DeviceKind kind, UINT deviceId, Record* caps, UINT size);
};

}  // namespace platform::engine
