// The mode of the default screen of the X server that DISPLAY names.
#pragma once

#include <optional>

namespace platform::host {

struct ScreenMode {
  int width = 0;   // pixels
  int height = 0;  // pixels
  int depth = 0;   // bits per pixel of the root window
};

// Connects to the server, reads the default screen's mode from the
// connection set-up and disconnects. Nothing when DISPLAY is unset, names no
// reachable server or one that refuses the connection. Nothing is printed,
// but for the refusal's reason, which the X protocol library itself writes
// on stderr.
std::optional<ScreenMode> ReadDefaultScreenMode();

}  // namespace platform::host
