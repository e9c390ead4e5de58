// The screen of this machine: the default screen of the X server that
// DISPLAY names (facts/screen_mode.h).
#pragma once

#include <cstdint>
#include <map>
#include <mutex>

#include "platform/display.h"
#include "platform/host/facts/rendered_answers.h"
#include "platform/host/facts/screen_mode.h"

namespace platform::host {

// A context of the whole screen holds the mode read when it was made: the
// server's connection lasts only for that reading, so a server that goes
// away later cannot take the process with it.
class HostDisplayServices final : public DisplayServices, public AnsweringService {
 public:
  HDC GetDC(HWND window) override;
  int ReleaseDC(HWND window, HDC dc) override;
  int GetDeviceCaps(HDC dc, int index) override;

 private:
  mutable std::mutex mutex_;
  std::uintptr_t lastHandle_ = 0;
  std::map<HDC, ScreenMode> contexts_;
};

// This machine's display services, the ones HostDisplay() answers with.
HostDisplayServices& HostDisplayOfThisMachine();

}  // namespace platform::host
