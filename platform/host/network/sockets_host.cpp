// The sockets library on this Linux machine, over the system's own resolver
// (getaddrinfo, so /etc/hosts, DNS and whatever the name-service switch
// names), each look-up bounded in time (library_deadline.h). Start-ups
// are counted for the process as the platform counts them;
// a call other than WSAStartup made while none is in force fails with
// WSANOTINITIALISED. The host entry and the address text live in storage of
// the calling thread, reused by its next call.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/answer_places.h"
#include "platform/host/host_services.h"
#include "platform/host/facts/library_deadline.h"
#include "platform/host/facts/failure_log.h"
#include "platform/host/facts/rendered_answers.h"
#include "platform/sockets.h"

namespace platform {
namespace {

constexpr WORD kHighestVersion = MAKEWORD(2, 2);
constexpr int kLinuxHostNameMax = 64;  // HOST_NAME_MAX

namespace answers = platform::answers;

thread_local int lastError = 0;

// The storage behind the host entry and address text handed to this thread.
struct ThreadStorage {
  std::string name;
  std::vector<std::array<char, 4>> addresses;
  std::vector<char*> addressList;
  std::array<char*, 1> noAliases{};
  hostent entry{};
  char text[INET_ADDRSTRLEN] = {};
};
thread_local ThreadStorage storage;

int ErrorOfLookup(int code) {
  switch (code) {
    case EAI_NONAME:
      return WSAHOST_NOT_FOUND;
    case EAI_AGAIN:
      return WSATRY_AGAIN;
#ifdef EAI_NODATA
    case EAI_NODATA:
#endif
#ifdef EAI_ADDRFAMILY
    case EAI_ADDRFAMILY:
#endif
      return WSANO_DATA;
    default:
      return WSANO_RECOVERY;
  }
}

// What the resolver answered for one name: its code, and the canonical
// name and IPv4 addresses when it found the name.
struct Lookup {
  int code = 0;
  std::string canonicalName;
  std::vector<std::array<char, 4>> addresses;
};

Lookup LookUp(const std::string& name) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;  // one entry per address
  hints.ai_flags = AI_CANONNAME;
  addrinfo* found = nullptr;
  Lookup lookup;
  lookup.code = ::getaddrinfo(name.c_str(), nullptr, &hints, &found);
  if (lookup.code != 0) return lookup;
  if (found->ai_canonname != nullptr) lookup.canonicalName = found->ai_canonname;
  // Each address once, in the resolver's order; the set of those seen
  // keeps this linear in the length of the list, which /etc/hosts can
  // make as long as it likes.
  std::unordered_set<std::uint32_t> seen;
  for (const addrinfo* at = found; at != nullptr; at = at->ai_next) {
    if (at->ai_family != AF_INET || at->ai_addrlen < sizeof(sockaddr_in)) continue;
    sockaddr_in address{};
    std::memcpy(&address, at->ai_addr, sizeof address);
    if (!seen.insert(address.sin_addr.s_addr).second) continue;
    std::array<char, 4> bytes{};
    std::memcpy(bytes.data(), &address.sin_addr.s_addr, bytes.size());
    lookup.addresses.push_back(bytes);
  }
  ::freeaddrinfo(found);
  return lookup;
}

// The resolver reads /etc/hosts and the name-service switch's files, which
// a FIFO in their place holds for good; its look-ups are bounded.
host::BlockingLibrary resolver("the resolver (getaddrinfo)");

class HostSocketServices final : public SocketServices, public host::AnsweringService {
 public:
  int WSAStartup(WORD versionRequested, WSADATA* data) override {
    const BYTE major = static_cast<BYTE>(versionRequested & 0xFF);
    const BYTE minor = static_cast<BYTE>(versionRequested >> 8);
    if (major < 1 || (major == 1 && minor < 1)) return WSAVERNOTSUPPORTED;  // 1.1 is the oldest served
    if (data == nullptr) return WSAEFAULT;
    *data = WSADATA{};
    // A version above the highest served is answered with the highest.
    data->wVersion = major > 2 || (major == 2 && minor > 2) ? kHighestVersion : versionRequested;
    data->wHighVersion = kHighestVersion;
    std::strcpy(data->szDescription, "Sockets over the system resolver");
    std::strcpy(data->szSystemStatus, "Running");
    ++starts_;
    return 0;
  }

  int WSACleanup() override {
    int current = starts_.load();
    while (current > 0 && !starts_.compare_exchange_weak(current, current - 1)) {
    }
    if (current == 0) return Fail(WSANOTINITIALISED);
    return 0;
  }

  int WSAGetLastError() override { return lastError; }

  int gethostname(char* name, int nameLength) override {
    if (starts_.load() == 0) return Fail(WSANOTINITIALISED);
    std::array<char, kLinuxHostNameMax + 1> own{};
    if (::gethostname(own.data(), own.size()) != 0) return Fail(WSANO_RECOVERY);
    own.back() = '\0';
    const std::size_t length = std::strlen(own.data());
    if (name == nullptr || nameLength < 0 || length + 1 > static_cast<std::size_t>(nameLength)) return Fail(WSAEFAULT);
    std::memcpy(name, own.data(), length + 1);
    return 0;
  }

  hostent* gethostbyname(const char* name) override {
    if (starts_.load() == 0) {
      Fail(WSANOTINITIALISED);
      return nullptr;
    }
    // No name, or an empty one, is the local host.
    std::array<char, kLinuxHostNameMax + 1> own{};
    if (name == nullptr || *name == '\0') {
      if (::gethostname(own.data(), own.size()) != 0) {
        Fail(WSANO_RECOVERY);
        return nullptr;
      }
      own.back() = '\0';
      name = own.data();
    }
    const std::optional<Lookup> answered =
        host::BoundedCall<Lookup>(resolver, [wanted = std::string(name)] { return LookUp(wanted); });
    // Each look-up answers afresh, so the address list's origin is this
    // one's: the resolver's answer, found or not, or why it gave none.
    const std::string place = answers::AnswerPlace(answers::kGethostbyname, answers::kAddressList);
    if (!answered) {
      const std::string why = host::WhyUnanswered(resolver);
      Render(place, host::AnswerKind::kMissing, why);
      if (!host::ThisMachineFailures().LastOf("gethostbyname")) host::ThisMachineFailures().Add("gethostbyname", why);
      Fail(WSATRY_AGAIN);
      return nullptr;
    }
    Render(place, host::AnswerKind::kSource, "the resolver (getaddrinfo)");
    if (answered->code != 0) {
      Fail(ErrorOfLookup(answered->code));
      return nullptr;
    }
    storage.name = answered->canonicalName.empty() ? std::string(name) : answered->canonicalName;
    storage.addresses = answered->addresses;
    if (storage.addresses.empty()) {
      Fail(WSANO_DATA);
      return nullptr;
    }
    storage.addressList.clear();
    for (auto& bytes : storage.addresses) storage.addressList.push_back(bytes.data());
    storage.addressList.push_back(nullptr);
    storage.entry = hostent{storage.name.data(), storage.noAliases.data(), 2, 4, storage.addressList.data()};
    return &storage.entry;
  }

  char* inet_ntoa(in_addr address) override {
    ::in_addr system{};
    system.s_addr = address.s_addr;
    if (::inet_ntop(AF_INET, &system, storage.text, sizeof storage.text) == nullptr) return nullptr;
    return storage.text;
  }

 private:
  static int Fail(int error) {
    lastError = error;
    return SOCKET_ERROR;
  }

  std::atomic<int> starts_{0};
};

}  // namespace

SocketServices& HostSockets() {
  static HostSocketServices services;
  return services;
}

}  // namespace platform
