// Runs an event handler from the message loop. A failure ends the handler
// there and goes no further: Qt cannot carry an exception through its event
// loop, and the monitor shows no failures to the user. Running out of memory
// is the exception: it ends the program through std::terminate, whose
// handler (main.cpp) reports it in one line.
#pragma once

#include <exception>
#include <new>

template <typename Handler>
void RunHandler(Handler&& handler) noexcept {
  try {
    handler();
  } catch (const std::bad_alloc&) {
    std::terminate();
  } catch (const std::exception&) {
  }
}
