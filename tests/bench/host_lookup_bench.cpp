// How long the host's sockets library takes to look up a name that
// /etc/hosts lists with 50,000 addresses (each twice), against the resolver
// alone: the entry it hands out lists each address once, in the resolver's
// order.
//
// The hosts file is bound over /etc/hosts in a mount namespace of the
// program's own, which needs root; elsewhere the program says so and ends.
#include <netdb.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/sockets.h"

namespace {

constexpr int kAddresses = 50'000;
constexpr const char* kName = "velmar-bench-host";

double MillisecondsOf(void (*action)()) {
  const auto start = std::chrono::steady_clock::now();
  action();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

int listed = 0;

}  // namespace

int main() {
  char folder[] = "/tmp/velmar-hosts-XXXXXX";
  if (::mkdtemp(folder) == nullptr) return 1;
  const std::string hosts = std::string(folder) + "/hosts";
  {
    std::ofstream out(hosts);
    out << "127.0.0.1 localhost\n";
    for (int round = 0; round < 2; ++round)
      for (int n = 0; n < kAddresses; ++n)
        out << "10." << (n >> 16) << "." << ((n >> 8) & 255) << "." << (n & 255) << " " << kName << "\n";
  }
  if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount(hosts.c_str(), "/etc/hosts", nullptr, MS_BIND, nullptr) != 0) {
    std::printf("host lookup: needs root for a mount namespace of its own; not measured\n");
    std::remove(hosts.c_str());
    ::rmdir(folder);
    return 0;
  }
  const double resolver = MillisecondsOf([] {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(kName, nullptr, &hints, &found) == 0) ::freeaddrinfo(found);
  });
  const double sockets = MillisecondsOf([] {
    platform::WSADATA data{};
    platform::WSAStartup(0x0101, &data);
    if (const platform::hostent* entry = platform::gethostbyname(kName))
      while (entry->h_addr_list[listed] != nullptr) ++listed;
    platform::WSACleanup();
  });
  std::printf("host lookup of a name with %d addresses, each listed twice in /etc/hosts:\n", kAddresses);
  std::printf("  resolver alone (getaddrinfo): %.0f ms\n", resolver);
  std::printf("  gethostbyname: %.0f ms, %d addresses in the entry\n", sockets, listed);
  ::umount(hosts.c_str());
  std::remove(hosts.c_str());
  ::rmdir(folder);
  return listed == kAddresses ? 0 : 1;
}
