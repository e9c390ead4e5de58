// Runs an event handler from the message loop. A failure ends the handler
// there and goes no further: Qt cannot carry an exception through its event
// loop, and the monitor shows no failures to the user.
#pragma once

#include <exception>

template <typename Handler>
void RunHandler(Handler&& handler) noexcept {
  try {
    handler();
  } catch (const std::exception&) {
  }
}
