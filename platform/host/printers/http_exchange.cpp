#include "platform/host/printers/http_exchange.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

#include "platform/encoding/ascii.h"
#include "platform/host/facts/socket_deadline.h"

namespace platform::host {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Header names and codings are ASCII, compared without regard to case
// whatever locale the process runs in.
bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiUpper(x) == AsciiUpper(y); });
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A whole number of the given base, nothing when it is none or too large to
// be any body's length.
std::optional<std::size_t> Length(std::string_view digits, int base) {
  if (digits.empty() || digits.size() > 12) return std::nullopt;
  std::size_t value = 0;
  for (const char c : digits) {
    const int digit = HexDigitValue(c);
    if (digit < 0 || digit >= base) return std::nullopt;
    value = value * static_cast<std::size_t>(base) + static_cast<std::size_t>(digit);
  }
  return value;
}

HttpResponse Broken() { return {HttpResponse::State::kBroken, {}}; }

// The chunks of a chunked body: complete after the last, empty one and its
// trailer. The body is put together only with `build`, so that a response
// still coming is looked at without copying what came so far.
HttpResponse Unchunked(std::string_view chunks, bool build) {
  HttpResponse response;
  for (;;) {
    const auto end = chunks.find(kLineEnd);
    if (end == std::string_view::npos) return chunks.size() > 64 ? Broken() : HttpResponse{};
    const std::string_view line = chunks.substr(0, end);
    const auto size = Length(Trimmed(line.substr(0, line.find(';'))), 16);
    if (!size) return Broken();
    chunks.remove_prefix(end + kLineEnd.size());
    if (*size == 0) {
      // Trailer fields, then an empty line.
      for (;;) {
        const auto fieldEnd = chunks.find(kLineEnd);
        if (fieldEnd == std::string_view::npos) return {};
        if (fieldEnd == 0) {
          response.state = HttpResponse::State::kComplete;
          return response;
        }
        chunks.remove_prefix(fieldEnd + kLineEnd.size());
      }
    }
    if (chunks.size() < *size + kLineEnd.size()) return {};
    if (chunks.substr(*size, kLineEnd.size()) != kLineEnd) return Broken();
    if (build) response.body.append(chunks.substr(0, *size));
    chunks.remove_prefix(*size + kLineEnd.size());
  }
}

}  // namespace

HttpResponse ParseHttpResponse(std::string_view received, bool ended) {
  for (;;) {
    const auto headerEnd = received.find("\r\n\r\n");
    if (headerEnd == std::string_view::npos) return ended ? Broken() : HttpResponse{};
    std::string_view header = received.substr(0, headerEnd + kLineEnd.size());
    received.remove_prefix(headerEnd + 4);

    // "HTTP/1.1 200 OK"
    const auto statusEnd = header.find(kLineEnd);
    const std::string_view statusLine = header.substr(0, statusEnd);
    header.remove_prefix(statusEnd + kLineEnd.size());
    if (!statusLine.starts_with("HTTP/1.") || statusLine.size() < 12 || statusLine[8] != ' ') return Broken();
    const auto status = Length(statusLine.substr(9, 3), 10);
    if (!status) return Broken();
    if (*status >= 100 && *status < 200) continue;  // an interim response; the real one follows
    if (*status != 200) return Broken();

    std::optional<std::size_t> contentLength;
    bool chunked = false;
    while (!header.empty()) {
      const auto end = header.find(kLineEnd);
      const std::string_view field = header.substr(0, end);
      header.remove_prefix(end + kLineEnd.size());
      const auto colon = field.find(':');
      if (colon == std::string_view::npos) continue;
      const std::string_view name = field.substr(0, colon);
      const std::string_view value = Trimmed(field.substr(colon + 1));
      if (SameLetters(name, "Content-Length")) {
        contentLength = Length(value, 10);
        if (!contentLength) return Broken();
      } else if (SameLetters(name, "Transfer-Encoding")) {
        chunked = SameLetters(value, "chunked");
        if (!chunked) return Broken();  // no other coding is asked for
      }
    }
    if (chunked) {
      const HttpResponse looked = Unchunked(received, false);
      if (looked.state == HttpResponse::State::kComplete) return Unchunked(received, true);
      return looked.state == HttpResponse::State::kIncomplete && ended ? Broken() : looked;
    }
    if (contentLength) {
      if (received.size() < *contentLength) return ended ? Broken() : HttpResponse{};
      return {HttpResponse::State::kComplete, std::string(received.substr(0, *contentLength))};
    }
    if (!ended) return {};
    return {HttpResponse::State::kComplete, std::string(received)};
  }
}

std::optional<std::string> ExchangeWithin(int fd, std::string_view request, ExchangeClock::time_point deadline,
                                          std::size_t limit) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return std::nullopt;
  if (!SendAllWithin(fd, request, deadline)) return std::nullopt;
  std::string received;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!WaitFor(fd, POLLIN, deadline)) return std::nullopt;  // too slow
      continue;
    }
    if (got < 0) return std::nullopt;
    received.append(buffer, static_cast<std::size_t>(got));
    // Too large, or too slow: a server that keeps sending still stops at
    // the deadline.
    if (received.size() > limit || MillisecondsLeft(deadline) == 0) return std::nullopt;
    HttpResponse response = ParseHttpResponse(received, got == 0);
    if (response.state == HttpResponse::State::kComplete) return std::move(response.body);
    if (response.state == HttpResponse::State::kBroken || got == 0) return std::nullopt;
  }
}

}  // namespace platform::host
