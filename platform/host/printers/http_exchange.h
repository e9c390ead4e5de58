// One HTTP POST to a print server over a socket of our own, bounded in time
// and in size: libcups' own reading waits for each piece of an answer anew,
// so a server that sends a byte now and then, or never stops, holds it for
// as long as it likes.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host/facts/socket_deadline.h"

namespace platform::host {

using ExchangeClock = DeadlineClock;

// How far a response has come: its body once it is complete and the status
// is 200, nothing yet while more may come, or broken.
struct HttpResponse {
  enum class State { kIncomplete, kComplete, kBroken } state = State::kIncomplete;
  std::string body;
};

// Reads `received`, the bytes of a response so far; `ended` when the server
// has closed the connection, which completes a body of no stated length.
// Interim 1xx responses are passed over; a body comes by Content-Length, in
// chunks, or up to the end of the connection.
HttpResponse ParseHttpResponse(std::string_view received, bool ended);

// Sends `request` (the whole HTTP message) on the connected socket `fd` and
// reads the response until it is complete, the deadline passes or more than
// `limit` bytes have come. The body of a complete response with status 200;
// nothing otherwise. The socket is left open.
std::optional<std::string> ExchangeWithin(int fd, std::string_view request, ExchangeClock::time_point deadline,
                                          std::size_t limit);

}  // namespace platform::host
