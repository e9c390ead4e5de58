// The host address: one start-up, lookup and release per read, on scripted
// sockets libraries.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/fake/fake_machine.h"
#include "sysinfo/brisel_sys_info.h"

namespace {

using platform::fake::FakeSocketServices;
using sysinfo::TBriselSysInfo;

// The fixture keeps a fake machine, a shortcut to its sockets library and one component. Members
// are initialised before the constructor body runs, so clearing the call log there drops whatever
// the component's construction may have recorded, and a test counts its own calls alone.
class HostAddress : public ::testing::Test {
 protected:
  HostAddress() { sockets.calls.clear(); }

  // Counts the logged calls that begin with the prefix, so a bare function name matches whatever
  // arguments follow it: "gethostbyname" finds "gethostbyname(velmar-test)" but not
  // "gethostname(64)".
  int CallsOf(const std::string& prefix) const {
    return static_cast<int>(std::count_if(sockets.calls.begin(), sockets.calls.end(), [&](const std::string& call) {
      return call.compare(0, prefix.size(), prefix) == 0;
    }));
  }

  // Declared first because sockets refers to one of its members, and so destroyed last, after the
  // component.
  platform::fake::FakeMachine machine;
  FakeSocketServices& sockets = machine.sockets;
  TBriselSysInfo component{nullptr};
};

TEST_F(HostAddress, ReadsTheLastAddressTheLookupLists) {
  struct Case {
    const char* what;
    std::vector<FakeSocketServices::Address> addresses;
    const char* expected;
  };
  const Case cases[] = {
      {"one address", {{192, 168, 1, 7}}, "192.168.1.7"},
      {"two addresses", {{10, 0, 0, 1}, {172, 16, 254, 3}}, "172.16.254.3"},
      {"three addresses", {{10, 0, 0, 1}, {10, 0, 0, 2}, {255, 255, 255, 255}}, "255.255.255.255"},
      {"an empty list", {}, ""},
  };
  for (const Case& k : cases) {
    sockets.hosts[sockets.hostName] = k.addresses;
    // Without this the counts of earlier cases would add up: the second case would see three
    // conversions instead of two.
    sockets.calls.clear();
    EXPECT_EQ(component.cmpIPAddress(), k.expected) << k.what;
    EXPECT_EQ(sockets.startsInForce, 0) << k.what;
    // One conversion per listed address, though the last text alone is returned; an empty list
    // makes none and reads as empty.
    EXPECT_EQ(CallsOf("inet_ntoa"), static_cast<int>(k.addresses.size())) << k.what;
  }
}

TEST_F(HostAddress, MakesThePlatformCallsInOrderAndReleasesTheLibrary) {
  sockets.hosts["velmar-test"] = {{10, 1, 2, 3}, {10, 4, 5, 6}};
  EXPECT_EQ(component.cmpIPAddress(), "10.4.5.6");
  const std::vector<std::string> expected = {
      "WSAStartup(257)",     "gethostname(64)",     "gethostbyname(velmar-test)",
      "inet_ntoa(10.1.2.3)", "inet_ntoa(10.4.5.6)", "WSACleanup",
  };
  EXPECT_EQ(sockets.calls, expected);
}

TEST_F(HostAddress, EveryFailureReadsAsEmptyTextAndReleasesWhatWasStarted) {
  struct Case {
    const char* what;
    std::string hostName;
    bool resolvable;
    int startupError;
    int lookups;   // gethostbyname calls made
    int cleanups;  // WSACleanup calls made
  };
  // A name of 64 characters needs 65 bytes and the buffer has 64, so the lookup is skipped but the
  // started library is still released. A failed start-up leaves nothing to release, hence no
  // WSACleanup.
  const Case cases[] = {
      {"an unresolvable name", "nowhere", false, 0, 1, 1},
      {"a name of 64 characters does not fit with its zero", std::string(64, 'h'), true, 0, 0, 1},
      {"a start-up that fails", "velmar-test", true, platform::WSAVERNOTSUPPORTED, 0, 0},
  };
  for (const Case& k : cases) {
    sockets.hostName = k.hostName;
    sockets.hosts.clear();
    // The long name is given an address, so its empty result comes from the name not fitting
    // rather than from a failed lookup.
    if (k.resolvable) sockets.hosts[k.hostName] = {{10, 0, 0, 9}};
    sockets.startupError = k.startupError;
    sockets.calls.clear();
    EXPECT_EQ(component.cmpIPAddress(), "") << k.what;
    EXPECT_EQ(CallsOf("gethostbyname"), k.lookups) << k.what;
    EXPECT_EQ(CallsOf("WSACleanup"), k.cleanups) << k.what;
    EXPECT_EQ(sockets.startsInForce, 0) << k.what;
  }
}

TEST_F(HostAddress, ANameOfSixtyThreeCharactersStillFits) {
  sockets.hostName = std::string(63, 'h');
  sockets.hosts[sockets.hostName] = {{10, 0, 0, 9}};
  EXPECT_EQ(component.cmpIPAddress(), "10.0.0.9");
}

TEST_F(HostAddress, EveryReadLooksUpAfreshAndWritesChangeNothing) {
  sockets.hosts["velmar-test"] = {{10, 0, 0, 1}};
  EXPECT_EQ(component.cmpIPAddress(), "10.0.0.1");
  sockets.hosts["velmar-test"] = {{10, 0, 0, 2}};
  component.set_cmpIPAddress("1.2.3.4");
  EXPECT_EQ(component.cmpIPAddress(), "10.0.0.2");
  // The log spans both reads and the write between them: two of each call means that the write
  // made none of them.
  EXPECT_EQ(CallsOf("WSAStartup"), 2);
  EXPECT_EQ(CallsOf("gethostbyname"), 2);
  EXPECT_EQ(CallsOf("WSACleanup"), 2);
}

TEST_F(HostAddress, TheSnapshotDoesNotLookTheAddressUp) {
  sockets.calls.clear();
  const TBriselSysInfo another(nullptr);
  EXPECT_TRUE(sockets.calls.empty());
}

}  // namespace
