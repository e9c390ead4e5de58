// The screen: the windowing library's device context of the whole screen and
// the graphics library's device capabilities.
#pragma once

#include "platform/machine.h"
#include "platform/win32_types.h"

namespace platform {

struct HWND__;
using HWND = HWND__*;
struct HDC__;
using HDC = HDC__*;

// Capability indexes of GetDeviceCaps.
inline constexpr int HORZRES = 8;     // width in pixels
inline constexpr int VERTRES = 10;    // height in pixels
inline constexpr int BITSPIXEL = 12;  // bits per pixel

class DisplayServices {
 public:
  virtual ~DisplayServices() = default;

  // The device context of `window`; a null window is the whole screen. Null
  // when there is no screen to draw on.
  virtual HDC GetDC(HWND window) = 0;
  // 1 when the context was released, 0 when it was not one of GetDC's.
  virtual int ReleaseDC(HWND window, HDC dc) = 0;
  // The capability `index` of the context; 0 for a null or released
  // context and for an index it does not know.
  virtual int GetDeviceCaps(HDC dc, int index) = 0;
};

inline DisplayServices& Display() { return *CurrentMachine().display; }

inline HDC GetDC(HWND window) { return Display().GetDC(window); }
inline int ReleaseDC(HWND window, HDC dc) { return Display().ReleaseDC(window, dc); }
inline int GetDeviceCaps(HDC dc, int index) { return Display().GetDeviceCaps(dc, index); }

}  // namespace platform
