/*
 * Answers screen, multimedia and printer queries from public fields filled in beforehand, logging
 * the screen and device calls as text. The display methods share contextsInUse: GetDC raises it,
 * ReleaseDC lowers it, and capabilities are answered only while it is above zero. Device queries
 * look at the scripted failures first, then at the device lists; printer queries copy the scripted
 * list or default.
 */
#include "platform/fake/fake_devices.h"

#include <cstdint>

namespace platform::fake {
namespace {

// Only compared, never dereferenced. Each successful GetDC returns this same handle, so the count
// alone tells whether a context is still held.
HDC const kScreen = reinterpret_cast<HDC>(static_cast<std::uintptr_t>(0x5C));

const char* QueryName(engine::DeviceKind kind) {
  switch (kind) {
    case engine::DeviceKind::kWaveOut:
      return "waveOutGetDevCapsA";
    case engine::DeviceKind::kWaveIn:
      return "waveInGetDevCapsA";
    case engine::DeviceKind::kMidiOut:
      return "midiOutGetDevCapsA";
    case engine::DeviceKind::kMidiIn:
      return "midiInGetDevCapsA";
    case engine::DeviceKind::kAux:
      return "auxGetDevCapsA";
    case engine::DeviceKind::kMixer:
      return "mixerGetDevCapsA";
  }
  return "?";
}

}  // namespace

HDC FakeDisplayServices::GetDC(HWND window) {
  calls.emplace_back("GetDC");
  if (window != nullptr || !hasScreen) return nullptr;
  ++contextsInUse;
  return kScreen;
}

int FakeDisplayServices::ReleaseDC(HWND, HDC dc) {
  calls.emplace_back("ReleaseDC");
  // After one GetDC, a second ReleaseDC finds the count at 0 and fails instead of taking it
  // negative.
  if (dc != kScreen || contextsInUse == 0) return 0;
  --contextsInUse;
  return 1;
}

int FakeDisplayServices::GetDeviceCaps(HDC dc, int index) {
  calls.emplace_back("GetDeviceCaps(" + std::to_string(index) + ")");
  if (dc != kScreen || contextsInUse == 0) return 0;
  switch (index) {
    case HORZRES:
      return width;
    case VERTRES:
      return height;
    case BITSPIXEL:
      return bitsPerPixel;
    default:
      return 0;
  }
}

MMRESULT FakeMultimediaServices::QueryDevice(engine::DeviceKind kind, UINT deviceId,
                                             engine::DeviceCapabilities& device) {
  calls.push_back(std::string(QueryName(kind)) + "(" + std::to_string(deviceId) + ")");
  if (const auto failure = failures.find(kind); failure != failures.end()) return failure->second;
  const auto list = devices.find(kind);
  if (list == devices.end() || deviceId >= list->second.size()) return MMSYSERR_BADDEVICEID;
  device = list->second[deviceId];
  return MMSYSERR_NOERROR;
}

BOOL FakePrintSpooler::EnumPrintersA(std::vector<PRINTER_INFO>& list) {
  ++enumCalls;
  // Emptied before the failure check, so a failed call leaves no old entries behind.
  list.clear();
  if (enumFails) return 0;
  list = printers;
  return 1;
}

BOOL FakePrintSpooler::GetDefaultPrinterA(DEFAULT_PRINTER& printer) {
  if (!defaultPrinter) return 0;
  printer = *defaultPrinter;
  return 1;
}

}  // namespace platform::fake
