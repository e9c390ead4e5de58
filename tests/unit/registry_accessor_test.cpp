// TRegistry, the registry accessor, over a scripted registry.
#include <gtest/gtest.h>

#include <ostream>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/fake/fake_machine.h"
#include "platform/runtime/tregistry.h"

namespace {

using platform::BYTE;
using platform::ERegistryException;
using platform::TRegistry;
using platform::fake::FakeMachine;

// Checks opening, closing, typed reads and listing of the registry accessor against a small
// registry described in text. SetUp fills the fake machine, selects the root and opens Values, so
// each test starts with exactly one open key and reads relative to it. The fake's count of open
// handles shows whether keys are released. The text cases run on the same fixture through a
// parameterized class derived from it.
class RegistryAccessorTest : public ::testing::Test {
 protected:
  // Declared before reg and so destroyed after it: the accessor may still hold a key at the end of
  // a test and releases it while this machine exists.
  FakeMachine machine;
  TRegistry reg;

  void SetUp() override {
    // The hex(n) form sets raw bytes under type number n, which allows data that does not suit its
    // type, such as text without a zero or a two-byte dword.
    machine.registry.Describe(R"reg(
      [Values]
      "Text"="abc"
      "Expand"=expand:"%SystemRoot%"
      "Cut"=hex(1):61,62,00,63,64,00
      "Unended"=hex(1):61,62
      "EmptyText"=hex(1):
      "EmptyDword"=hex(4):
      "Multi"=multi:"a","b"
      "Number"=dword:0000002a
      "Negative"=dword:ffffffff
      "Short"=hex(4):07,01
      "BigEndian"=hex(5):00,00,00,01
      "Blob"=hex:01,02,03,04
      "EmptyBlob"=hex:
      "Other"=hex(8):01,02
      [Values\Child1]
      [Values\Child2]
      [Locked] no-full-access
      "Text"="hidden"
    )reg");
    reg.SetRootKey(platform::HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey("Values"));
  }
};

TEST_F(RegistryAccessorTest, OpenKeyNeverCreatesAndAFailureKeepsTheOpenKey) {
  // The leading backslash makes the path start at the root; without it the lookup would be below
  // Values.
  EXPECT_FALSE(reg.OpenKey("\\Missing"));
  EXPECT_EQ(machine.registry.Tree().Root().FindSubkey("Missing"), nullptr);
  EXPECT_EQ(reg.CurrentPath(), "Values");
  EXPECT_TRUE(reg.ValueExists("Text"));
}

TEST_F(RegistryAccessorTest, PathsOpenBelowTheOpenKeyOrFromTheRootWithABackslash) {
  ASSERT_TRUE(reg.OpenKey("Child1"));
  EXPECT_EQ(reg.CurrentPath(), "Values\\Child1");
  ASSERT_TRUE(reg.OpenKey("\\Values\\Child2"));
  EXPECT_EQ(reg.CurrentPath(), "Values\\Child2");
  // The key that was replaced is closed.
  EXPECT_EQ(machine.registry.OpenHandleCount(), 1u);
}

TEST_F(RegistryAccessorTest, AKeyThatRefusesFullAccessDoesNotOpen) {
  // Without this close, Locked would be looked up below Values and fail for being missing, not for
  // refusing access.
  reg.CloseKey();
  EXPECT_FALSE(reg.OpenKey("Locked"));
  EXPECT_EQ(reg.CurrentKey(), nullptr);
  EXPECT_FALSE(reg.ValueExists("Text"));
}

TEST_F(RegistryAccessorTest, CloseAndDestructionReleaseTheKey) {
  {
    TRegistry other;
    other.SetRootKey(platform::HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(other.OpenKey("Values"));
    EXPECT_EQ(machine.registry.OpenHandleCount(), 2u);
  }
  EXPECT_EQ(machine.registry.OpenHandleCount(), 1u);
  reg.CloseKey();
  // A second close must do nothing, leaving the count at zero.
  reg.CloseKey();
  EXPECT_EQ(machine.registry.OpenHandleCount(), 0u);
  EXPECT_FALSE(reg.ValueExists("Text"));
  EXPECT_EQ(reg.ReadString("Text"), "");
}

struct TextCase {
  const char* name;
  std::string expected;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in
// failure messages instead of its raw bytes.
void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

class ReadStringTest : public RegistryAccessorTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(ReadStringTest, TextTypesUpToTheFirstZero) { EXPECT_EQ(reg.ReadString(GetParam().name), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(Values, ReadStringTest,
                         ::testing::Values(TextCase{"Text", "abc"}, TextCase{"text", "abc"},
                                           TextCase{"Expand", "%SystemRoot%"}, TextCase{"Cut", "ab"},
                                           TextCase{"Unended", "ab"}, TextCase{"EmptyText", ""},
                                           // Size 0 reads as empty text whatever the type.
                                           TextCase{"EmptyDword", ""}, TextCase{"EmptyBlob", ""},
                                           TextCase{"Missing", ""}));

TEST_F(RegistryAccessorTest, ReadStringRaisesForOtherTypes) {
  // These values all hold data, so the rule that size 0 reads as empty text does not apply and the
  // type decides.
  for (const char* name : {"Multi", "Number", "Blob", "Other", "BigEndian"})
    EXPECT_THROW(reg.ReadString(name), ERegistryException) << name;
}

TEST_F(RegistryAccessorTest, ReadIntegerTakesOnlyRegDword) {
  EXPECT_EQ(reg.ReadInteger("Number"), 42);
  EXPECT_EQ(reg.ReadInteger("Negative"), -1);
  // Bytes 07 01 are taken low byte first, so 07 + 01 * 256 gives 0x0107.
  EXPECT_EQ(reg.ReadInteger("Short"), 0x0107);  // the bytes there are, the rest zero
  // A missing value raises here, whereas ReadString gives empty text; EmptyText shows that empty
  // data does not excuse the wrong type.
  for (const char* name : {"Text", "Blob", "BigEndian", "Missing", "EmptyText"})
    EXPECT_THROW(reg.ReadInteger(name), ERegistryException) << name;
}

TEST_F(RegistryAccessorTest, ReadBinaryDataTakesOnlyRegBinaryThatFits) {
  BYTE buffer[8] = {};
  EXPECT_EQ(reg.ReadBinaryData("Missing", buffer, sizeof buffer), 0);
  EXPECT_EQ(reg.ReadBinaryData("EmptyBlob", buffer, sizeof buffer), 0);
  EXPECT_EQ(reg.ReadBinaryData("Blob", buffer, 4), 4);
  // The fifth byte is still zero, so nothing was written past the four bytes of the value.
  EXPECT_EQ(std::vector<BYTE>(buffer, buffer + 5), (std::vector<BYTE>{1, 2, 3, 4, 0}));
  // Four bytes do not fit in three: the read raises instead of cutting the data short.
  EXPECT_THROW(reg.ReadBinaryData("Blob", buffer, 3), ERegistryException);
  for (const char* name : {"Text", "Number", "Other", "EmptyDword"})
    EXPECT_THROW(reg.ReadBinaryData(name, buffer, sizeof buffer), ERegistryException) << name;
}

TEST_F(RegistryAccessorTest, ListsReplaceTheirContentInEnumerationOrder) {
  std::vector<std::string> names = {"stale"};
  reg.GetKeyNames(names);
  EXPECT_EQ(names, (std::vector<std::string>{"Child1", "Child2"}));
  reg.GetValueNames(names);
  ASSERT_EQ(names.size(), 14u);
  EXPECT_EQ(names.front(), "Text");
  EXPECT_EQ(names.back(), "Other");
  EXPECT_TRUE(reg.HasSubKeys());

  ASSERT_TRUE(reg.OpenKey("Child1"));
  reg.GetKeyNames(names);
  EXPECT_TRUE(names.empty());
  EXPECT_FALSE(reg.HasSubKeys());

  reg.CloseKey();
  // With no key open the list must still be emptied, not left as it was.
  names = {"stale"};
  reg.GetValueNames(names);
  EXPECT_TRUE(names.empty());
  EXPECT_FALSE(reg.HasSubKeys());
}

}  // namespace
