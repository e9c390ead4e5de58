#include "platform/host/display/display_host.h"

#include "platform/answer_places.h"
#include "platform/host/host_services.h"

namespace platform {

DisplayServices& HostDisplay() { return host::HostDisplayOfThisMachine(); }

namespace host {

namespace answers = platform::answers;

HDC HostDisplayServices::GetDC(HWND window) {
  if (window != nullptr) return nullptr;  // this side owns no windows
  const Fact<ScreenMode> screen = ReadDefaultScreen();
  // The screen read here answers every capability asked of the context.
  for (const char* capability : {answers::kHorzRes, answers::kVertRes, answers::kBitsPixel})
    RenderFrom(answers::AnswerPlace(answers::kGetDeviceCaps, capability), screen);
  const std::lock_guard lock(mutex_);
  if (!screen.value) return nullptr;
  const HDC dc = reinterpret_cast<HDC>(++lastHandle_);
  contexts_.emplace(dc, *screen.value);
  return dc;
}

int HostDisplayServices::ReleaseDC(HWND, HDC dc) {
  const std::lock_guard lock(mutex_);
  return contexts_.erase(dc) != 0 ? 1 : 0;
}

int HostDisplayServices::GetDeviceCaps(HDC dc, int index) {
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

HostDisplayServices& HostDisplayOfThisMachine() {
  static HostDisplayServices services;
  return services;
}

}  // namespace host
}  // namespace platform
