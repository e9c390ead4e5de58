// OpenRegKey and FindKeyByValue over scripted registries.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/fake/fake_machine.h"
#include "platform/runtime/tregistry.h"
#include "sysinfo/brisel_sys_info.h"

namespace {

using platform::fake::FakeMachine;
using sysinfo::String;
using sysinfo::TBriselSysInfo;

// Checks the rules of the key search one by one on small registries, then how the component's own
// accessor opens keys. Most tests describe a tree and call Find, which also checks that the search
// leaves no key open. The fake's log of open requests tells a subtree that was never entered from
// one that was searched without a match. A derived fixture adds a component whose open key the
// search must leave alone.
constexpr const char* kEnum = "SYSTEM\\CurrentControlSet\\Enum";

class RegistrySearchTest : public ::testing::Test {
 protected:
  FakeMachine machine;

  String Find(const String& start = kEnum, const String& valueName = "FunctionDesc", const String& wanted = "Audio") {
    // Starts with old text to show that the search overwrites it; the returned text and the output
    // argument must then agree.
    String result = "stale";
    const String returned = TBriselSysInfo::FindKeyByValue(start, valueName, wanted, result);
    EXPECT_EQ(returned, result);
    EXPECT_EQ(machine.registry.OpenHandleCount(), 0u) << "the search accessor keeps a key open";
    return result;
  }

  // The log also holds requests that failed, as the missing start path shows, so false means that
  // the key was not even tried under this spelling.
  bool Requested(const std::string& path) const {
    const auto& log = machine.registry.openRequests;
    return std::find(log.begin(), log.end(), path) != log.end();
  }
};

TEST_F(RegistrySearchTest, AStartPathThatDoesNotExistOpensNothingElse) {
  machine.registry.Describe(R"reg(
    [SYSTEM\CurrentControlSet\Other\Dev]
    "FunctionDesc"="Audio"
  )reg");
  EXPECT_EQ(Find(), "");
  EXPECT_EQ(machine.registry.openRequests, (std::vector<std::string>{kEnum}));
}

TEST_F(RegistrySearchTest, ADirectSubkeyMatchGivesStartBackslashName) {
  machine.registry.Describe(R"reg(
    [SYSTEM\CurrentControlSet\Enum\PCI]
    "FunctionDesc"="Audio"
  )reg");
  EXPECT_EQ(Find(), "SYSTEM\\CurrentControlSet\\Enum\\PCI");
}

TEST_F(RegistrySearchTest, ADifferentTextHidesTheSubtreeBelowIt) {
  machine.registry.Describe(R"reg(
    [SYSTEM\CurrentControlSet\Enum\PCI]
    "FunctionDesc"="audio"
    [SYSTEM\CurrentControlSet\Enum\PCI\Below]
    "FunctionDesc"="Audio"
  )reg");
  // The wanted text is compared with case, so "audio" is no match, yet holding the value at all
  // closes the branch.
  EXPECT_EQ(Find(), "");
  EXPECT_FALSE(Requested("SYSTEM\\CurrentControlSet\\Enum\\PCI\\Below"));
}

TEST_F(RegistrySearchTest, ValueNamesMatchWithoutRegardToCaseTextExactly) {
  machine.registry.Describe(R"reg(
    [SYSTEM\CurrentControlSet\Enum\A]
    "FunctionDesc"="Audio "
    [SYSTEM\CurrentControlSet\Enum\B]
    "functiondesc"="Audio"
  )reg");
  // A fails only by its trailing space; B matches although its value name is spelled in lower
  // case.
  EXPECT_EQ(Find(), "SYSTEM\\CurrentControlSet\\Enum\\B");
}

TEST_F(RegistrySearchTest, ValueNamesCompareInTheAnsiCodePage) {
  // In this raw string the description's parser, not the compiler, turns the escapes into single
  // bytes.
  machine.registry.Describe(R"reg(
    [Root\Dev]
    "\xC4RGER"="\xE4"
  )reg");
  EXPECT_EQ(Find("Root", "\xE4rger", "\xE4"), "Root\\Dev");
  // The two letters are equal as part of a value name but differ as text.
  EXPECT_EQ(Find("Root", "\xE4rger", "\xC4"), "");
}

TEST_F(RegistrySearchTest, TheFirstMatchInDepthFirstEnumerationOrderWins) {
  // Enumeration order is the order of adding: Z before A, and Z's subtree
  // is searched completely before A is opened.
  machine.registry.Describe(R"reg(
    [Root\Z]
    [Root\Z\Deep\Deeper]
    "FunctionDesc"="Audio"
    [Root\A]
    "FunctionDesc"="Audio"
  )reg");
  EXPECT_EQ(Find("Root"), "Root\\Z\\Deep\\Deeper");
  // The search stops at its first match, so the later sibling is not opened.
  EXPECT_FALSE(Requested("Root\\A"));
}

TEST_F(RegistrySearchTest, AKeyThatDoesNotOpenIsSkippedWithItsSubtree) {
  machine.registry.Describe(R"reg(
    [Root\Locked] no-full-access
    [Root\Locked\Inside]
    "FunctionDesc"="Audio"
    [Root\Open]
    "FunctionDesc"="Audio"
  )reg");
  EXPECT_EQ(Find("Root"), "Root\\Open");
  EXPECT_FALSE(Requested("Root\\Locked\\Inside"));
}

TEST_F(RegistrySearchTest, ALockedStartPathGivesNothing) {
  machine.registry.Describe(R"reg(
    [Root] no-full-access
    [Root\Dev]
    "FunctionDesc"="Audio"
  )reg");
  EXPECT_EQ(Find("Root"), "");
}

TEST_F(RegistrySearchTest, TheStartKeyItselfIsNotAMatch) {
  machine.registry.Describe(R"reg(
    [Root]
    "FunctionDesc"="Audio"
  )reg");
  EXPECT_EQ(Find("Root"), "");
}

TEST_F(RegistrySearchTest, AValueThatIsNotTextMatchesNothingAndHidesItsSubtree) {
  machine.registry.Describe(R"reg(
    [Root\Number]
    "FunctionDesc"=dword:00000001
    [Root\Number\Below]
    "FunctionDesc"="Audio"
    [Root\Blob]
    "FunctionDesc"=hex:41,75,64,69,6f,00
    [Root\Later]
    "FunctionDesc"="Audio"
  )reg");
  // The bytes of Blob spell "Audio" with its zero, but their type is binary, so they do not count.
  // Neither wrong type ends the search: it goes on to the next sibling.
  EXPECT_EQ(Find("Root"), "Root\\Later");
  EXPECT_FALSE(Requested("Root\\Number\\Below"));
}

TEST_F(RegistrySearchTest, TextEndsAtItsFirstZeroAndEmptyDataIsEmptyText) {
  machine.registry.Describe(R"reg(
    [Root\Cut]
    "FunctionDesc"=hex(1):41,75,64,69,6f,00,58
    [Root\Empty]
    "Name"=hex(4):
  )reg");
  // The byte 58 after the zero is not part of the text.
  EXPECT_EQ(Find("Root"), "Root\\Cut");
  // Cut has no value called Name, so the search moves past it; the empty dword then equals the
  // empty wanted text.
  EXPECT_EQ(Find("Root", "Name", ""), "Root\\Empty");
}

TEST_F(RegistrySearchTest, ReachesTheDeepestKeyThePlatformAllows) {
  std::string path = "Root";
  // Root and 511 further keys make 512 levels, a path of 4 + 511 * 2 = 1026 characters.
  for (int depth = 2; depth <= 512; ++depth) path += "\\k";
  machine.registry.Tree().AddKey(path).SetText("FunctionDesc", "Audio");
  EXPECT_EQ(Find("Root"), path);
}

// --- OpenRegKey and the component's accessor ---

class OpenRegKeyTest : public RegistrySearchTest {
 protected:
  void SetUp() override {
    machine.registry.Describe(R"reg(
      [SYSTEM\CurrentControlSet\Control\TimeZoneInformation]
      "StandardName"="W. Europe Standard Time"
      [SYSTEM\CurrentControlSet\Enum\PCI]
      "FunctionDesc"="Audio"
    )reg");
    // Until this call the component has no accessor and OpenRegKey can only fail.
    component.CreateRegistryAccessor();
  }

  // A member of the derived fixture, so it is destroyed, and its key released, before the machine
  // in the base.
  TBriselSysInfo component{nullptr};
};

TEST_F(OpenRegKeyTest, AfterAFailedOpenNoKeyIsOpen) {
  ASSERT_TRUE(component.OpenRegKey("SYSTEM\\CurrentControlSet\\Control\\TimeZoneInformation"));
  EXPECT_TRUE(component.Registry()->ValueExists("StandardName"));
  // Unlike the accessor's own OpenKey, which keeps the old key when it fails, this call leaves
  // none open, so later reads cannot hit the previous key by mistake.
  EXPECT_FALSE(component.OpenRegKey("SYSTEM\\CurrentControlSet\\Control\\Missing"));
  EXPECT_FALSE(component.Registry()->ValueExists("StandardName"));
  EXPECT_EQ(machine.registry.OpenHandleCount(), 0u);
}

TEST_F(OpenRegKeyTest, PathsAreTakenBelowTheRootWhateverIsOpen) {
  ASSERT_TRUE(component.OpenRegKey("SYSTEM\\CurrentControlSet"));
  // The path does exist below the key just opened, so the failure shows that the lookup started at
  // the root.
  EXPECT_FALSE(component.OpenRegKey("Control\\TimeZoneInformation"));
  EXPECT_TRUE(component.OpenRegKey("SYSTEM\\CurrentControlSet\\Control\\TimeZoneInformation"));
}

TEST_F(OpenRegKeyTest, TheSearchLeavesTheComponentsOpenKeyAlone) {
  ASSERT_TRUE(component.OpenRegKey("SYSTEM\\CurrentControlSet\\Control\\TimeZoneInformation"));
  String result;
  EXPECT_EQ(TBriselSysInfo::FindKeyByValue(kEnum, "FunctionDesc", "Audio", result),
            "SYSTEM\\CurrentControlSet\\Enum\\PCI");
  EXPECT_EQ(component.Registry()->ReadString("StandardName"), "W. Europe Standard Time");
  // The one handle is the component's; the search used an accessor of its own and closed it.
  EXPECT_EQ(machine.registry.OpenHandleCount(), 1u);
}

TEST(RegistryAccessorLifetime, TheSnapshotReleasesItsAccessor) {
  FakeMachine machine;
  // The key exists, so the failed open at the end can only come from the lack of an accessor.
  machine.registry.Describe("[SYSTEM]");
  TBriselSysInfo component(nullptr);
  EXPECT_EQ(component.Registry(), nullptr);
  EXPECT_EQ(machine.registry.OpenHandleCount(), 0u);
  // Outside the snapshot there is nothing to open a key in.
  EXPECT_FALSE(component.OpenRegKey("SYSTEM"));
}

}  // namespace
