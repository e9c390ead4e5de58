// The screen of this machine: the default screen of the X server that
// DISPLAY names (facts/screen_mode.h).
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

#include "platform/display.h"
#include "platform/host/facts/fact.h"
#include "platform/host/facts/screen_mode.h"

namespace platform::host {

// A context of the whole screen holds the mode read when it was made: the
// server's connection lasts only for that reading, so a server that goes
// away later cannot take the process with it.
class HostDisplayServices final : public DisplayServices {
 public:
  HDC GetDC(HWND window) override;
  int ReleaseDC(HWND window, HDC dc) override;
  int GetDeviceCaps(HDC dc, int index) override;

  // The screen the last context was made from, or why there was none;
  // nothing before the first.
  std::optional<Fact<ScreenMode>> RenderedScreen() const;

 private:
  mutable std::mutex mutex_;
  std::uintptr_t lastHandle_ = 0;
  std::map<HDC, ScreenMode> contexts_;
  std::optional<Fact<ScreenMode>> rendered_;
};

// This machine's display services, the ones HostDisplay() answers with.
HostDisplayServices& HostDisplayOfThisMachine();

}  // namespace platform::host
