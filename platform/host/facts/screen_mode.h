// The mode of the default screen of the X server that DISPLAY names.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/host/facts/fact.h"

namespace platform::host {

struct ScreenMode {
  int width = 0;   // pixels
  int height = 0;  // pixels
  int depth = 0;   // bits per pixel of the root window
  bool operator==(const ScreenMode&) const = default;
};

// Connects to the server, reads the default screen's mode from the
// connection set-up and disconnects, all within kDisplayQueryMilliseconds.
// Nothing when DISPLAY is unset, names no reachable server, or the server
// refuses the connection, is too slow or sends a set-up that does not add
// up. Nothing is printed.
std::optional<ScreenMode> ReadDefaultScreenMode();

// The same as a fact: the mode with the display it came from, or why there
// is none (DISPLAY unset, or its server does not answer).
Fact<ScreenMode> ReadDefaultScreen();

// The whole query, from connecting to the end of the set-up, is given up
// after this long: a server that takes the connection and never completes
// it costs no more.
inline constexpr int kDisplayQueryMilliseconds = 2000;

// Where a DISPLAY value leads: "[host]:display[.screen]", with "unix:" or no
// host for this machine's socket, a host beginning with '/' for the path of
// a socket, any other host for TCP port 6000 + display.
struct DisplayName {
  std::string host;  // empty for this machine's own socket
  int display = 0;
  int screen = 0;
};
std::optional<DisplayName> ParseDisplayName(std::string_view text);

// Address families of authority entries: this machine by its host name, an
// IPv4 or IPv6 address, and any host at all.
inline constexpr std::uint16_t kAuthorityLocal = 256;
inline constexpr std::uint16_t kAuthorityInternet = 0;
inline constexpr std::uint16_t kAuthorityInternet6 = 6;
inline constexpr std::uint16_t kAuthorityWild = 65535;

// The MIT-MAGIC-COOKIE-1 of an authority file's text (the format xauth
// writes) for a display: the first such entry for `family` and `address`
// (the host name for this machine, the address bytes otherwise) or for any
// host, whose display number is `display` or left open. Nothing when there
// is none; an entry cut short ends the search.
std::optional<std::string> CookieFor(std::string_view authority, std::uint16_t family, std::string_view address,
                                     int display);

// The authority file the environment names for the X server, as X clients
// look for it: XAUTHORITY, else .Xauthority in the home folder; nothing when
// neither is set.
std::optional<std::string> AuthorityPath();

// The mode of screen `screen` in the server's accepted set-up: the bytes
// after the reply's 8-byte header, in the little-endian order the request
// asked for. Nothing when the screen does not exist or any count or length
// in the set-up reaches beyond its bytes.
std::optional<ScreenMode> ScreenModeOfSetup(std::span<const std::uint8_t> setup, int screen);

}  // namespace platform::host
