// The screen's mode from the X server's connection set-up, read over a
// connection of our own. The X libraries wait without end for a server that
// takes the connection and never completes the set-up, read the authority
// file whatever it is (a FIFO, /dev/zero), and trust the counts of the set-up
// they receive; here every step has one deadline for the whole query, the
// authority file is read only when it is a regular file of sane size, and
// every count of the set-up is checked against the bytes that came.
#include "platform/host/facts/screen_mode.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/encoding/little_endian.h"
#include "platform/host/facts/socket_deadline.h"
#include "platform/host/facts/source_root.h"

namespace platform::host {
namespace {

using Clock = DeadlineClock;

constexpr int kTcpBasePort = 6000;
constexpr int kHighestDisplay = 65535 - kTcpBasePort;
constexpr std::size_t kAuthorityLimit = 1 << 20;  // an authority file holds a few entries of some dozen bytes
constexpr std::string_view kCookieName = "MIT-MAGIC-COOKIE-1";

class Socket {
 public:
  explicit Socket(int fd = -1) : fd_(fd) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(Socket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Socket& operator=(Socket&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_;
};

// A non-blocking connection to `address`, made before the deadline.
Socket ConnectWithin(const sockaddr* address, socklen_t length, Clock::time_point deadline) {
  Socket socket(::socket(address->sa_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!socket.ok()) return socket;
  for (;;) {
    if (::connect(socket.fd(), address, length) == 0) return socket;
    if (errno == EINPROGRESS || errno == EINTR) {
      int error = 0;
      socklen_t size = sizeof error;
      if (WaitFor(socket.fd(), POLLOUT, deadline) &&
          ::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0)
        return socket;
      return Socket();
    }
    // A local listener whose backlog is full refuses for now, not for good.
    if (errno == EAGAIN && address->sa_family == AF_UNIX && MillisecondsLeft(deadline) > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    return Socket();
  }
}

Socket ConnectUnix(std::string_view path, bool abstract, Clock::time_point deadline) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::size_t start = abstract ? 1 : 0;  // an abstract name begins with a zero byte
  if (path.size() + start >= sizeof address.sun_path) return Socket();
  std::memcpy(address.sun_path + start, path.data(), path.size());
  // A path ends with its zero byte; an abstract name is its bytes alone.
  const std::size_t end = start + path.size() + (abstract ? 0 : 1);
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + end);
  return ConnectWithin(reinterpret_cast<const sockaddr*>(&address), length, deadline);
}

// Whether the process at the other end of a local socket is root's or this
// user's.
bool PeerIsTrusted(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && (peer.uid == 0 || peer.uid == ::geteuid());
}

// The connection and the authority entry that belongs to it.
struct Connection {
  Socket socket;
  std::uint16_t family = kAuthorityLocal;
  std::string address;  // the host name for this machine, else the server's address bytes
};

std::string OwnHostName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

// A local server at `path`, or at the abstract name of the same path, that
// may be given the cookie: the socket file and the process that listens on
// it are root's or this user's. Any local
// user may take an abstract name, and in the sticky /tmp/.X11-unix any user
// may put a socket file where a cleaner removed the real server's, so a
// server of another user gets no connection, and with it no cookie.
Socket ConnectTrusted(const std::string& path, bool abstract, Clock::time_point deadline) {
  struct stat file {};
  if (!abstract && (::lstat(path.c_str(), &file) != 0 || !S_ISSOCK(file.st_mode) ||
                    (file.st_uid != 0 && file.st_uid != ::geteuid())))
    return Socket();
  Socket socket = ConnectUnix(path, abstract, deadline);
  if (socket.ok() && !PeerIsTrusted(socket.fd())) return Socket();
  return socket;
}

Connection Connect(const DisplayName& name, Clock::time_point deadline) {
  Connection connection;
  if (name.host.empty()) {
    // This machine's server: at the abstract name first, as the X libraries
    // look, else at its socket file.
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(name.display);
    connection.socket = ConnectTrusted(path, true, deadline);
    if (!connection.socket.ok()) connection.socket = ConnectTrusted(path, false, deadline);
    connection.address = OwnHostName();
    return connection;
  }
  if (name.host.front() == '/') {
    connection.socket = ConnectTrusted(name.host, false, deadline);
    connection.address = OwnHostName();
    return connection;
  }
  // The resolver's own time limits apply to the look-up of a host name.
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(kTcpBasePort + name.display);
  if (::getaddrinfo(name.host.c_str(), port.c_str(), &hints, &found) != 0) return connection;
  for (const addrinfo* at = found; at != nullptr && !connection.socket.ok(); at = at->ai_next) {
    connection.socket = ConnectWithin(at->ai_addr, at->ai_addrlen, deadline);
    if (!connection.socket.ok()) continue;
    // A server on the loopback is this machine's, named by its host name.
    if (at->ai_family == AF_INET) {
      const auto* v4 = reinterpret_cast<const sockaddr_in*>(at->ai_addr);
      const auto* bytes = reinterpret_cast<const char*>(&v4->sin_addr);
      if (bytes[0] == 127) break;
      connection.family = kAuthorityInternet;
      connection.address.assign(bytes, 4);
    } else if (at->ai_family == AF_INET6) {
      const auto* v6 = reinterpret_cast<const sockaddr_in6*>(at->ai_addr);
      if (IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr)) break;
      const auto* bytes = reinterpret_cast<const char*>(&v6->sin6_addr);
      if (IN6_IS_ADDR_V4MAPPED(&v6->sin6_addr)) {
        connection.family = kAuthorityInternet;
        connection.address.assign(bytes + 12, 4);
      } else {
        connection.family = kAuthorityInternet6;
        connection.address.assign(bytes, 16);
      }
    }
  }
  ::freeaddrinfo(found);
  if (connection.family == kAuthorityLocal) connection.address = OwnHostName();
  return connection;
}

// The authority file the environment names, read only when it is a regular
// file.
std::string AuthorityText() {
  const std::optional<std::string> path = AuthorityPath();
  if (!path) return {};
  return SourceRoot().ReadFile(*path, kAuthorityLimit).value_or("");
}

bool ReceiveAll(int fd, std::uint8_t* buffer, std::size_t size, Clock::time_point deadline) {
  while (size > 0) {
    const ssize_t got = ::recv(fd, buffer, size, 0);
    if (got > 0) {
      buffer += got;
      size -= static_cast<std::size_t>(got);
    } else if (!(got < 0 && (errno == EINTR || ((errno == EAGAIN || errno == EWOULDBLOCK) &&
                                                WaitFor(fd, POLLIN, deadline))))) {
      return false;  // the server closed, failed or did not finish in time
    }
  }
  return true;
}

std::size_t Padded(std::size_t length) { return (length + 3) & ~std::size_t{3}; }

void PutLittle16(std::string& out, std::size_t value) {
  const auto bytes = LittleEndianBytes(static_cast<std::uint16_t>(value));
  out.append(bytes.begin(), bytes.end());
}

// The set-up request: little-endian byte order, protocol 11.0, the cookie.
std::string SetupRequest(const std::optional<std::string>& cookie) {
  const std::string_view name = cookie ? kCookieName : std::string_view();
  const std::string_view data = cookie ? std::string_view(*cookie) : std::string_view();
  std::string request = {'l', 0};
  PutLittle16(request, 11);
  PutLittle16(request, 0);
  PutLittle16(request, name.size());
  PutLittle16(request, data.size());
  PutLittle16(request, 0);
  request += name;
  request.append(Padded(name.size()) - name.size(), '\0');
  request += data;
  request.append(Padded(data.size()) - data.size(), '\0');
  return request;
}

// Whole decimal digits no larger than `most`.
std::optional<int> SmallNumber(std::string_view digits, int most) {
  if (digits.empty() || digits.size() > 5) return std::nullopt;
  int value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > most) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::string> AuthorityPath() {
  if (const char* named = std::getenv("XAUTHORITY"); named != nullptr && *named != '\0') return named;
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
    return std::string(home) + "/.Xauthority";
  return std::nullopt;
}

std::optional<DisplayName> ParseDisplayName(std::string_view text) {
  const auto colon = text.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view host = text.substr(0, colon);
  std::string_view rest = text.substr(colon + 1);
  if (host.ends_with(':')) return std::nullopt;  // DECnet, which Linux has not
  if (!host.starts_with('/')) {
    if (const auto slash = host.find('/'); slash != std::string_view::npos) {
      const std::string_view protocol = host.substr(0, slash);
      host.remove_prefix(slash + 1);
      if (protocol == "unix") {
        if (!host.empty() && host != "unix") return std::nullopt;
        host = {};
      } else if (protocol != "tcp" && protocol != "inet" && protocol != "inet6") {
        return std::nullopt;
      } else if (host.empty() || host.find('/') != std::string_view::npos) {
        return std::nullopt;
      }
    }
  }
  if (host == "unix") host = {};
  DisplayName name;
  name.host = std::string(host);
  const auto dot = rest.find('.');
  const auto display = SmallNumber(rest.substr(0, dot), kHighestDisplay);
  if (!display) return std::nullopt;
  name.display = *display;
  if (dot != std::string_view::npos) {
    const auto screen = SmallNumber(rest.substr(dot + 1), 255);  // the set-up counts screens in one byte
    if (!screen) return std::nullopt;
    name.screen = *screen;
  }
  return name;
}

std::optional<std::string> CookieFor(std::string_view authority, std::uint16_t family, std::string_view address,
                                     int display) {
  const std::string number = std::to_string(display);
  std::size_t at = 0;
  const auto big16 = [&](std::size_t k) {
    return static_cast<std::size_t>(static_cast<unsigned char>(authority[k]) << 8 |
                                    static_cast<unsigned char>(authority[k + 1]));
  };
  const auto field = [&](std::string_view& out) {
    if (authority.size() - at < 2) return false;
    const std::size_t length = big16(at);
    at += 2;
    if (authority.size() - at < length) return false;
    out = authority.substr(at, length);
    at += length;
    return true;
  };
  while (authority.size() - at >= 2) {
    const std::size_t entryFamily = big16(at);
    at += 2;
    std::string_view entryAddress, entryNumber, name, data;
    if (!field(entryAddress) || !field(entryNumber) || !field(name) || !field(data)) break;
    const bool host = entryFamily == kAuthorityWild || (entryFamily == family && entryAddress == address);
    if (host && (entryNumber.empty() || entryNumber == number) && name == kCookieName) return std::string(data);
  }
  return std::nullopt;
}

std::optional<ScreenMode> ScreenModeOfSetup(std::span<const std::uint8_t> setup, int screen) {
  const std::size_t size = setup.size();
  const auto u16 = [&](std::size_t k) { return std::size_t{ReadLittleEndian<std::uint16_t>(&setup[k])}; };
  // Release, resource ids, motion buffer, vendor length, request length,
  // screen and format counts, byte orders, scan lines and key codes.
  constexpr std::size_t kFixed = 32, kFormat = 8, kScreen = 40, kDepth = 8, kVisual = 24;
  if (size < kFixed) return std::nullopt;
  const std::size_t screens = setup[20];
  std::size_t at = kFixed + Padded(u16(16)) + kFormat * setup[21];
  if (at > size) return std::nullopt;
  std::optional<ScreenMode> mode;
  for (std::size_t n = 0; n < screens; ++n) {
    if (size - at < kScreen) return std::nullopt;
    const ScreenMode current{static_cast<int>(u16(at + 20)), static_cast<int>(u16(at + 22)), setup[at + 38]};
    const std::size_t depths = setup[at + 39];
    at += kScreen;
    for (std::size_t d = 0; d < depths; ++d) {
      if (size - at < kDepth) return std::nullopt;
      const std::size_t visuals = u16(at + 2);
      at += kDepth;
      if ((size - at) / kVisual < visuals) return std::nullopt;
      at += kVisual * visuals;
    }
    if (n == static_cast<std::size_t>(screen)) mode = current;
  }
  return mode;
}

std::optional<ScreenMode> ReadDefaultScreenMode() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr) return std::nullopt;
  const auto name = ParseDisplayName(display);
  if (!name) return std::nullopt;
  const auto deadline = Clock::now() + std::chrono::milliseconds(kDisplayQueryMilliseconds);
  const Connection connection = Connect(*name, deadline);
  if (!connection.socket.ok()) return std::nullopt;
  const int fd = connection.socket.fd();
  const auto cookie = CookieFor(AuthorityText(), connection.family, connection.address, name->display);
  if (!SendAllWithin(fd, SetupRequest(cookie), deadline)) return std::nullopt;

  // Status (1: accepted), reason length, protocol version, and the length
  // of what follows in units of four bytes: at most 256 KiB.
  std::uint8_t header[8];
  if (!ReceiveAll(fd, header, sizeof header, deadline) || header[0] != 1) return std::nullopt;
  std::vector<std::uint8_t> setup(4 * std::size_t{ReadLittleEndian<std::uint16_t>(header + 6)});
  if (!ReceiveAll(fd, setup.data(), setup.size(), deadline)) return std::nullopt;
  return ScreenModeOfSetup(setup, name->screen);
}

Fact<ScreenMode> ReadDefaultScreen() {
  auto mode = ReadDefaultScreenMode();
  const char* display = std::getenv("DISPLAY");
  if (mode)
    return Fact<ScreenMode>::Found(*mode, "the default screen of the X server on DISPLAY " +
                                              std::string(display != nullptr ? display : ""));
  return Fact<ScreenMode>::Missing(display == nullptr || *display == '\0'
                                       ? std::string("DISPLAY is not set: no X server to ask")
                                       : "the X server DISPLAY names (" + std::string(display) + ") does not answer");
}

}  // namespace platform::host
