#include "platform/host/display/screen_mode.h"

#include <xcb/xcb.h>

#include <memory>

namespace platform::host {

// The connection is made with the X protocol library beneath Xlib: Xlib ends
// the process when a connection breaks under it (even while closing), this
// library only marks the connection as failed.
std::optional<ScreenMode> ReadDefaultScreenMode() {
  int screenNumber = 0;
  const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(xcb_connect(nullptr, &screenNumber),
                                                                               &xcb_disconnect);
  if (!connection || xcb_connection_has_error(connection.get()) != 0) return std::nullopt;
  const xcb_setup_t* setup = xcb_get_setup(connection.get());
  if (setup == nullptr || screenNumber < 0) return std::nullopt;
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
  for (int n = 0; n < screenNumber && screens.rem > 0; ++n) xcb_screen_next(&screens);
  if (screens.rem <= 0 || screens.data == nullptr) return std::nullopt;
  return ScreenMode{screens.data->width_in_pixels, screens.data->height_in_pixels, screens.data->root_depth};
}

}  // namespace platform::host
