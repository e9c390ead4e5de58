// The host's own network address, looked up afresh on every read.
#include <array>
#include <cstring>

#include "platform/sockets.h"
#include "sysinfo/brisel_sys_info.h"

namespace sysinfo {
namespace {

constexpr platform::WORD kSocketsVersion = platform::MAKEWORD(1, 1);
constexpr int kHostNameSize = 64;

// Releases the sockets library at the end of the read when it was started,
// whichever way the read ends.
class SocketsSession {
 public:
  SocketsSession() : started_(platform::WSAStartup(kSocketsVersion, &data_) == 0) {}
  ~SocketsSession() {
    if (started_) platform::WSACleanup();
  }
  SocketsSession(const SocketsSession&) = delete;
  SocketsSession& operator=(const SocketsSession&) = delete;

 private:
  platform::WSADATA data_{};
  bool started_;
};

}  // namespace

String TBriselSysInfo::QueryHostAddress() const {
  const SocketsSession session;
  String result;
  // A failed start-up is not tested here: the calls below then fail too.
  std::array<char, kHostNameSize> hostName{};
  if (platform::gethostname(hostName.data(), kHostNameSize) != 0) return result;
  const platform::hostent* host = platform::gethostbyname(hostName.data());
  if (host == nullptr || host->h_addr_list == nullptr) return result;
  // The last address of the list wins. Each text is copied at once: the
  // next sockets call may overwrite it.
  for (char** entry = host->h_addr_list; *entry != nullptr; ++entry) {
    platform::in_addr address{};
    std::memcpy(&address, *entry, sizeof address);
    const char* text = platform::inet_ntoa(address);
    result = text != nullptr ? text : "";
  }
  return result;
}

}  // namespace sysinfo
