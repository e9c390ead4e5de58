// The screen's mode and the first multimedia device of each kind.
#include <cstring>
#include <string>

#include "platform/display.h"
#include "platform/multimedia.h"
#include "sysinfo/brisel_sys_info.h"

namespace sysinfo {
namespace {

// The first device of a kind, asked with a fresh zero-filled record of its
// own size: its product name and driver version ("Speaker v4.5"), or empty
// text when the query fails. The driver version's low 16 bits carry the
// major version in the high byte and the minor in the low byte.
template <typename Caps>
String FirstDevice(platform::MMRESULT (*query)(platform::UINT, Caps*, platform::UINT)) {
  Caps caps{};
  if (query(0, &caps, sizeof caps) != platform::MMSYSERR_NOERROR) return {};
  const String name(caps.szPname, strnlen(caps.szPname, platform::MAXPNAMELEN));
  const unsigned major = (caps.vDriverVersion >> 8) & 0xFF;
  const unsigned minor = caps.vDriverVersion & 0xFF;
  return name + " v" + std::to_string(major) + "." + std::to_string(minor);
}

}  // namespace

void TBriselSysInfo::CollectDisplay() {
  // The screen's context is given back once read, so that a snapshot holds
  // nothing after it ends.
  const platform::HDC screen = platform::GetDC(nullptr);
  vidHorzRes_ = platform::GetDeviceCaps(screen, platform::HORZRES);
  vidVertRes_ = platform::GetDeviceCaps(screen, platform::VERTRES);
  vidColorDepth_ = platform::GetDeviceCaps(screen, platform::BITSPIXEL);
  if (screen != nullptr) platform::ReleaseDC(nullptr, screen);
}

void TBriselSysInfo::CollectMultimediaDevices() {
  sndWaveOut_ = FirstDevice(&platform::waveOutGetDevCapsA);
  sndWaveIn_ = FirstDevice(&platform::waveInGetDevCapsA);
  sndMIDIOut_ = FirstDevice(&platform::midiOutGetDevCapsA);
  sndMIDIIn_ = FirstDevice(&platform::midiInGetDevCapsA);
  sndAUX_ = FirstDevice(&platform::auxGetDevCapsA);
  sndMixer_ = FirstDevice(&platform::mixerGetDevCapsA);
}

}  // namespace sysinfo
