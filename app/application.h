// The application object the monitor's handlers talk to: the title shown on
// the taskbar button, whether the application is the active one, bringing its
// window forward, flashing it, its window handle and a message pump.
//
// The program runs on the Qt implementation (qt_application.h); tests put a
// scripted one in its place.
#pragma once

#include <cstdint>

#include "sysinfo/types.h"

// Identifies a top-level window to the window system; 0 is no window.
using WindowHandle = std::uintptr_t;

class TApplication {
 public:
  virtual ~TApplication() = default;

  // The text of the taskbar button.
  virtual sysinfo::String Title() const = 0;
  virtual void SetTitle(const sysinfo::String& title) = 0;

  // True while one of the application's windows has the activation.
  virtual bool Active() const = 0;

  // Makes the main window the foreground window, if it exists, is visible
  // and is enabled.
  virtual void BringToFront() = 0;

  // The application's window, for FlashWindow.
  virtual WindowHandle Handle() const = 0;

  // Flashes the window's caption and taskbar button once; with `invert`
  // false it asks for the normal look instead.
  virtual void FlashWindow(WindowHandle window, bool invert) = 0;

  // Handles every pending message, then returns. Handlers may run from here.
  virtual void ProcessMessages() = 0;
};

// The application object of this process.
extern TApplication* Application;
