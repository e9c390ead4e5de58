// The screen of this machine: the default screen of the X server that
// DISPLAY names.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <map>
#include <mutex>

#include "platform/host/facts/screen_mode.h"
#include "platform/host/host_services.h"
#include "platform/host/facts/source_notes.h"

namespace platform {
namespace {

// A context of the whole screen holds the mode read when it was made: the
// server's connection lasts only for that reading, so a server that goes
// away later cannot take the process with it.
class HostDisplayServices final : public DisplayServices {
 public:
  HDC GetDC(HWND window) override {
    if (window != nullptr) return nullptr;  // this side owns no windows
    const auto mode = host::ReadDefaultScreenMode();
    const char* display = std::getenv("DISPLAY");
    if (!mode) {
      host::NoteMissing("GetDC", display == nullptr || *display == '\0'
                                     ? std::string("DISPLAY is not set: no X server to ask")
                                     : "the X server DISPLAY names (" + std::string(display) + ") does not answer");
      return nullptr;
    }
    host::NoteSource("GetDC", "the default screen of the X server on DISPLAY " + std::string(display != nullptr ? display : ""));
    const std::lock_guard lock(mutex_);
    const HDC dc = reinterpret_cast<HDC>(++lastHandle_);
    contexts_.emplace(dc, *mode);
    return dc;
  }

  int ReleaseDC(HWND, HDC dc) override {
    const std::lock_guard lock(mutex_);
    return contexts_.erase(dc) != 0 ? 1 : 0;
  }

  int GetDeviceCaps(HDC dc, int index) override {
    const std::lock_guard lock(mutex_);
    const auto found = contexts_.find(dc);
    if (found == contexts_.end()) return 0;
    switch (index) {
      case HORZRES: return found->second.width;
      case VERTRES: return found->second.height;
      case BITSPIXEL: return found->second.depth;
      default: return 0;
    }
  }

 private:
  std::mutex mutex_;
  std::uintptr_t lastHandle_ = 0;
  std::map<HDC, host::ScreenMode> contexts_;
};

}  // namespace

DisplayServices& HostDisplay() {
  static HostDisplayServices services;
  return services;
}

}  // namespace platform
