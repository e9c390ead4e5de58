// The screen of this machine. Not yet wired to its source: it answers as a
// machine without a screen.
#include "platform/host/host_services.h"

namespace platform {
namespace {

class HostDisplayServices final : public DisplayServices {
 public:
  HDC GetDC(HWND) override { return nullptr; }
  int ReleaseDC(HWND, HDC) override { return 0; }
  int GetDeviceCaps(HDC, int) override { return 0; }
};

}  // namespace

DisplayServices& HostDisplay() {
  static HostDisplayServices services;
  return services;
}

}  // namespace platform
