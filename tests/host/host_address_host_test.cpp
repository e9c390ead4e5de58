// The sockets library and the host address on this machine. Only names the
// machine itself answers for are looked up: its own name, localhost and a
// dotted address.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sockets.h"
#include "sysinfo/brisel_sys_info.h"
#include "tests/host/shell.h"

namespace {

using namespace platform;

std::string OwnHostName() {
  char name[256] = {};
  ::gethostname(name, sizeof name - 1);
  return name;
}

// The IPv4 addresses the system resolver gives for a name, in its order,
// each once; empty when it cannot resolve the name.
std::vector<std::string> ResolverAddresses(const std::string& name) {
  std::vector<std::string> addresses;
  std::istringstream lines(velmar::testing::Shell("getent ahostsv4 '" + name + "' 2>/dev/null"));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string address;
    fields >> address;
    if (!address.empty() && std::find(addresses.begin(), addresses.end(), address) == addresses.end())
      addresses.push_back(address);
  }
  return addresses;
}

class HostSockets : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0); }
  void TearDown() override { EXPECT_EQ(WSACleanup(), 0); }
  WSADATA data{};
};

TEST_F(HostSockets, StartsWithTheVersionAskedForAndNamesTheHighest) {
  EXPECT_EQ(data.wVersion, MAKEWORD(1, 1));
  EXPECT_EQ(data.wHighVersion, MAKEWORD(2, 2));
  WSADATA tooOld{};
  EXPECT_EQ(WSAStartup(MAKEWORD(1, 0), &tooOld), WSAVERNOTSUPPORTED);
}

TEST_F(HostSockets, GivesTheHostNameWhereItFitsWithItsZero) {
  const std::string own = OwnHostName();
  ASSERT_FALSE(own.empty());
  char name[64] = {};
  ASSERT_EQ(platform::gethostname(name, sizeof name), 0);
  EXPECT_EQ(std::string(name), own);
  std::vector<char> exact(own.size() + 1);
  EXPECT_EQ(platform::gethostname(exact.data(), static_cast<int>(exact.size())), 0);
  EXPECT_EQ(platform::gethostname(exact.data(), static_cast<int>(own.size())), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
}

class HostSocketsLookup : public HostSockets, public ::testing::WithParamInterface<const char*> {};

// A dotted address is its own answer; localhost is whatever the system's
// resolver makes of it, so where the resolver does not know it there is
// nothing to compare with.
TEST_P(HostSocketsLookup, LooksUpALocalNameAndWritesItsAddressesAsDottedText) {
  const char* const name = GetParam();
  if (ResolverAddresses(name).empty()) GTEST_SKIP() << "the system resolver does not know " << name << " here";
  const hostent* host = platform::gethostbyname(name);
  ASSERT_NE(host, nullptr) << name;
  EXPECT_EQ(host->h_addrtype, 2);
  EXPECT_EQ(host->h_length, 4);
  ASSERT_NE(host->h_addr_list[0], nullptr);
  std::vector<std::string> texts;
  for (char** entry = host->h_addr_list; *entry != nullptr; ++entry) {
    in_addr address{};
    std::memcpy(&address, *entry, sizeof address);
    texts.push_back(platform::inet_ntoa(address));
  }
  EXPECT_NE(std::find(texts.begin(), texts.end(), "127.0.0.1"), texts.end()) << name;
}

INSTANTIATE_TEST_SUITE_P(LocalNames, HostSocketsLookup, ::testing::Values("127.0.0.1", "localhost"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                           return param.index == 0 ? std::string("DottedAddress") : std::string("Localhost");
                         });

TEST(HostSocketsUnstarted, CallsFailUntilTheLibraryIsStarted) {
  char name[64] = {};
  EXPECT_EQ(platform::gethostname(name, sizeof name), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
  EXPECT_EQ(platform::gethostbyname("localhost"), nullptr);
  EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
}

TEST(HostAddress, IsTheLastAddressTheResolverGivesForTheHostName) {
  const sysinfo::TBriselSysInfo component(nullptr);
  const auto addresses = ResolverAddresses(OwnHostName());
  const std::string read = component.cmpIPAddress();
  if (addresses.size() > 1) {
    // Several addresses may come back in another order from one lookup to
    // the next (round-robin records): the read is one of them.
    EXPECT_NE(std::find(addresses.begin(), addresses.end(), read), addresses.end()) << read;
  } else {
    EXPECT_EQ(read, addresses.empty() ? "" : addresses.back());
    EXPECT_EQ(component.cmpIPAddress(), read) << "a second read looks up the same address";
  }
  // Every start-up of the reads was released.
  EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
}

TEST(HostAddress, AHostNameOfSixtyFourCharactersReadsAsEmptyText) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A host name of its own, in a private UTS namespace.
    if (::unshare(CLONE_NEWUTS) != 0) ::_exit(77);
    const std::string name(64, 'h');
    if (::sethostname(name.data(), name.size()) != 0) ::_exit(77);
    const sysinfo::TBriselSysInfo component(nullptr);
    ::_exit(component.cmpIPAddress().empty() && WSACleanup() == SOCKET_ERROR ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no private host name here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
