// Scriptable stand-ins for the screen, the multimedia devices and the print
// spooler.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/multimedia_engine/multimedia_engine.h"
#include "platform/spooler.h"

namespace platform::fake {

class FakeDisplayServices final : public DisplayServices {
 public:
  // Without a screen GetDC answers null.
  bool hasScreen = true;
  int width = 1024;
  int height = 768;
  int bitsPerPixel = 32;

  // Contexts handed out and not yet released.
  int contextsInUse = 0;
  // "GetDC", "GetDeviceCaps(8)", "ReleaseDC" in the order made.
  std::vector<std::string> calls;

  HDC GetDC(HWND window) override;
  int ReleaseDC(HWND window, HDC dc) override;
  int GetDeviceCaps(HDC dc, int index) override;
};

class FakeMultimediaServices final : public engine::MultimediaEngine {
 public:
  // The devices of each kind, device 0 first; a kind not listed has none.
  std::map<engine::DeviceKind, std::vector<engine::DeviceCapabilities>> devices;
  // A kind listed here answers this result for every device instead.
  std::map<engine::DeviceKind, MMRESULT> failures;

  // "waveOutGetDevCapsA(0)" ... with the device number, in the order made.
  std::vector<std::string> calls;

 protected:
  MMRESULT QueryDevice(engine::DeviceKind kind, UINT deviceId, engine::DeviceCapabilities& device) override;
};

class FakePrintSpooler final : public PrintSpooler {
 public:
  std::vector<PRINTER_INFO> printers;
  // The default the system names, or none.
  std::optional<DEFAULT_PRINTER> defaultPrinter;
  // The spooler cannot be asked: no printers.
  bool enumFails = false;

  int enumCalls = 0;

  BOOL EnumPrintersA(std::vector<PRINTER_INFO>& list) override;
  BOOL GetDefaultPrinterA(DEFAULT_PRINTER& printer) override;
};

}  // namespace platform::fake
