// The registry calls of the shared engine, the tree's builder and the
// fake's readable description.
#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/fake/fake_machine.h"
#include "platform/registry.h"

namespace {

using namespace platform;
using platform::fake::FakeMachine;

// Drives the registry calls against a fake machine whose tree is described in text, then checks
// the tree's limits and the description's syntax on trees of their own. Fixture tests obtain keys
// through Open, which checks the returned status; the test then closes the key itself, and the
// handle count shows leaks. Status converts the DWORD error constants to the LONG that the calls
// return, so that comparisons do not mix signed and unsigned values.
constexpr LONG Status(DWORD error) { return static_cast<LONG>(error); }

class RegistryEngineTest : public ::testing::Test {
 protected:
  FakeMachine machine;

  void SetUp() override {
    machine.registry.Describe(R"reg(
      [SYSTEM\CurrentControlSet\Control\ComputerName\ActiveComputerName]
      "ComputerName"="VELMAR-PC"
      @="default"
      [SYSTEM\CurrentControlSet\Enum\Zeta]
      [SYSTEM\CurrentControlSet\Enum\alpha]
      [SYSTEM\CurrentControlSet\Enum\Mid]
      [SOFTWARE\Locked] no-full-access
      "Secret"=dword:00000001
    )reg");
  }

  // Opens a path below HKEY_LOCAL_MACHINE and expects the given status. The checks are not fatal,
  // so the caller still gets whatever key came back; a successful open leaves the caller to close
  // it.
  HKEY Open(const char* path, REGSAM access = KEY_ALL_ACCESS, LONG expected = Status(ERROR_SUCCESS)) {
    // A non-null start value, so that the null check below proves that a failed open itself writes
    // null.
    HKEY key = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, access, &key), expected) << path;
    if (expected != Status(ERROR_SUCCESS)) {
      EXPECT_EQ(key, nullptr);
    }
    return key;
  }
};

TEST_F(RegistryEngineTest, OpeningNeverCreatesAKey) {
  Open("SOFTWARE\\Missing", KEY_ALL_ACCESS, Status(ERROR_FILE_NOT_FOUND));
  // The repeat would succeed if the first attempt had created the key.
  Open("SOFTWARE\\Missing", KEY_ALL_ACCESS, Status(ERROR_FILE_NOT_FOUND));
  // The one subkey is Locked, from the description.
  EXPECT_EQ(machine.registry.Tree().Root().FindSubkey("SOFTWARE")->SubkeyCount(), 1u);
  EXPECT_EQ(machine.registry.OpenHandleCount(), 0u);
}

struct PathCase {
  const char* path;
  LONG expected;
};
void PrintTo(const PathCase& c, std::ostream* out) { *out << c.path; }

class RegistryPathTest : public RegistryEngineTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(RegistryPathTest, OpensByPathWithoutRegardToCase) {
  const HKEY key = Open(GetParam().path, KEY_ALL_ACCESS, GetParam().expected);
  // Cases that expect an error give a null key and have nothing to close.
  if (key != nullptr) {
    EXPECT_EQ(RegCloseKey(key), Status(ERROR_SUCCESS));
  }
}

// One trailing backslash is accepted, while a leading or doubled one is a bad path, not a missing
// key. The empty path opens successfully too.
INSTANTIATE_TEST_SUITE_P(
    Paths, RegistryPathTest,
    ::testing::Values(PathCase{"SYSTEM\\CurrentControlSet\\Enum", Status(ERROR_SUCCESS)},
                      PathCase{"system\\CURRENTCONTROLSET\\enum\\ALPHA", Status(ERROR_SUCCESS)},
                      PathCase{"SYSTEM\\CurrentControlSet\\Enum\\", Status(ERROR_SUCCESS)},
                      PathCase{"", Status(ERROR_SUCCESS)},
                      PathCase{"\\SYSTEM", Status(ERROR_BAD_PATHNAME)},
                      PathCase{"SYSTEM\\\\CurrentControlSet", Status(ERROR_BAD_PATHNAME)},
                      PathCase{"SYSTEM\\CurrentControlSet\\Enum\\Zeta\\Deeper", Status(ERROR_FILE_NOT_FOUND)}));

TEST_F(RegistryEngineTest, AKeyThatRefusesFullAccessStillOpensForReading) {
  Open("SOFTWARE\\Locked", KEY_ALL_ACCESS, Status(ERROR_ACCESS_DENIED));
  // A single write right on top of reading is enough to be refused.
  Open("SOFTWARE\\Locked", KEY_READ | KEY_SET_VALUE, Status(ERROR_ACCESS_DENIED));
  const HKEY key = Open("software\\locked", KEY_READ);
  DWORD value = 0;
  DWORD size = sizeof value;
  EXPECT_EQ(RegQueryValueExA(key, "Secret", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
            Status(ERROR_SUCCESS));
  EXPECT_EQ(value, 1u);
  RegCloseKey(key);
}

TEST_F(RegistryEngineTest, SubkeysEnumerateInTheOrderTheyWereAdded) {
  const HKEY key = Open("SYSTEM\\CurrentControlSet\\Enum");
  std::vector<std::string> names;
  for (DWORD index = 0;; ++index) {
    char name[256];
    // Reset on every round, because the call replaces the buffer size with the length of the name
    // it returned.
    DWORD size = sizeof name;
    const LONG status = RegEnumKeyExA(key, index, name, &size, nullptr, nullptr, nullptr, nullptr);
    if (status == Status(ERROR_NO_MORE_ITEMS)) break;
    ASSERT_EQ(status, Status(ERROR_SUCCESS));
    names.emplace_back(name, size);
  }
  // Sorting would put alpha first; the order here is that of the description.
  EXPECT_EQ(names, (std::vector<std::string>{"Zeta", "alpha", "Mid"}));
  RegCloseKey(key);
}

TEST_F(RegistryEngineTest, NamesMustFitTheBufferWithTheirTerminatingZero) {
  const HKEY key = Open("SYSTEM\\CurrentControlSet\\Enum");
  char name[5];
  DWORD size = 4;  // "Zeta" needs 5 with its zero
  EXPECT_EQ(RegEnumKeyExA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr), Status(ERROR_MORE_DATA));
  // Going in, the size counts the terminating zero; coming out it does not, so 5 becomes 4.
  size = 5;
  EXPECT_EQ(RegEnumKeyExA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr), Status(ERROR_SUCCESS));
  EXPECT_EQ(size, 4u);
  EXPECT_STREQ(name, "Zeta");
  RegCloseKey(key);
}

TEST_F(RegistryEngineTest, ValueQueriesReportTypeSizeAndTooSmallBuffers) {
  const HKEY key = Open("SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ActiveComputerName");
  DWORD type = 0;
  DWORD size = 0;
  // A null data pointer asks only for type and size, so a size of 0 is no error here.
  ASSERT_EQ(RegQueryValueExA(key, "computername", nullptr, &type, nullptr, &size), Status(ERROR_SUCCESS));
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, 10u);  // "VELMAR-PC" and its zero

  BYTE small[4];
  size = sizeof small;
  EXPECT_EQ(RegQueryValueExA(key, "ComputerName", nullptr, &type, small, &size), Status(ERROR_MORE_DATA));
  // The call reports the size it needs even when the buffer is too small, so a caller can allocate
  // and ask again.
  EXPECT_EQ(size, 10u);
  BYTE data[16];
  // The failed query left 10 in size, so it must be set to the real buffer size again.
  size = sizeof data;
  EXPECT_EQ(RegQueryValueExA(key, "ComputerName", nullptr, &type, data, &size), Status(ERROR_SUCCESS));
  EXPECT_STREQ(reinterpret_cast<const char*>(data), "VELMAR-PC");

  // A null name and an empty name both mean the default value.
  EXPECT_EQ(RegQueryValueExA(key, nullptr, nullptr, &type, nullptr, &size), Status(ERROR_SUCCESS));
  // The text "default" has 7 characters, plus its zero.
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, &type, nullptr, &size), Status(ERROR_FILE_NOT_FOUND));
  RegCloseKey(key);
}

TEST_F(RegistryEngineTest, KeyInformationCountsAndLongestNames) {
  const HKEY key = Open("SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ActiveComputerName");
  // The first two start at 9 so that the expected zeros must come from the call and not from
  // initialization.
  DWORD subKeys = 9, maxSubKey = 9, values = 0, maxValueName = 0, maxValue = 0;
  ASSERT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subKeys, &maxSubKey, nullptr, &values, &maxValueName,
                             &maxValue, nullptr, nullptr),
            Status(ERROR_SUCCESS));
  EXPECT_EQ(subKeys, 0u);
  EXPECT_EQ(maxSubKey, 0u);
  EXPECT_EQ(values, 2u);
  // Name lengths leave out the zero, while data sizes include it: the longest data below is
  // "VELMAR-PC" with 9 + 1 = 10 bytes, ahead of the 8 of the default value.
  EXPECT_EQ(maxValueName, 12u);  // "ComputerName"
  EXPECT_EQ(maxValue, 10u);
  RegCloseKey(key);
}

TEST_F(RegistryEngineTest, ClosedHandlesNoLongerWork) {
  const HKEY key = Open("SYSTEM");
  EXPECT_EQ(machine.registry.OpenHandleCount(), 1u);
  EXPECT_EQ(RegCloseKey(key), Status(ERROR_SUCCESS));
  // A closed handle is recognized as such: the second close reports an error, unlike a second
  // CloseKey on the accessor, which has no result.
  EXPECT_EQ(RegCloseKey(key), Status(ERROR_INVALID_HANDLE));
  DWORD subKeys = 0;
  EXPECT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr),
            Status(ERROR_INVALID_HANDLE));
  EXPECT_EQ(RegQueryInfoKeyA(nullptr, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr),
            Status(ERROR_INVALID_HANDLE));
  // The predefined root is never closed.
  EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), Status(ERROR_SUCCESS));
  EXPECT_EQ(machine.registry.OpenHandleCount(), 0u);
}

// --- The builder's limits ---

TEST(RegistryTreeLimits, KeyNamesOfAtMost255Characters) {
  engine::RegistryTree tree;
  EXPECT_NO_THROW(tree.AddKey(std::string(255, 'k')));
  EXPECT_THROW(tree.AddKey(std::string(256, 'k')), std::invalid_argument);
  EXPECT_THROW(tree.Root().AddSubkey(""), std::invalid_argument);
  EXPECT_THROW(tree.Root().AddSubkey("a\\b"), std::invalid_argument);
  // The length is passed explicitly; built from the literal alone, the string would end at the
  // zero and be the valid name "a".
  EXPECT_THROW(tree.Root().AddSubkey(std::string("a\0b", 3)), std::invalid_argument);
}

TEST(RegistryTreeLimits, KeysLieAtMost512LevelsDeepAndABadPathAddsNothing) {
  engine::RegistryTree tree;
  std::string path = "k";
  // The path starts with one level and the loop adds 511, which gives the 512 that are allowed.
  for (int depth = 2; depth <= 512; ++depth) path += "\\k";
  EXPECT_EQ(tree.AddKey(path).Depth(), 512u);
  // One level more makes 513. The check below shows that the path is judged as a whole before its
  // first key is added.
  EXPECT_THROW(tree.AddKey("other\\" + path), std::invalid_argument);
  EXPECT_EQ(tree.Root().FindSubkey("other"), nullptr);
  // The doubled backslash leaves an empty name in the middle; the valid "a" before it must not be
  // added either.
  EXPECT_THROW(tree.AddKey("a\\\\b"), std::invalid_argument);
  EXPECT_EQ(tree.Root().FindSubkey("a"), nullptr);
}

TEST(RegistryTreeLimits, NamesDifferingOnlyInCaseAreOneKeyAndOneValue) {
  engine::RegistryTree tree;
  engine::RegistryKey& key = tree.AddKey("Hardware\\\xC4rger");
  // Comparing addresses shows that the second call returns the existing key and not an equal copy.
  EXPECT_EQ(&tree.AddKey("HARDWARE\\\xE4RGER"), &key);  // Ä and ä, Windows-1252
  // The second call replaces type and data but keeps the spelling under which the value was first
  // added.
  key.SetText("Name", "one").SetDword("NAME", 2);
  ASSERT_EQ(key.ValueCount(), 1u);
  EXPECT_EQ(key.Value(0).name, "Name");
  EXPECT_EQ(key.Value(0).type, REG_DWORD);
}

// --- The readable description ---

struct DescribedValue {
  const char* line;
  DWORD type;
  std::vector<BYTE> data;
};
void PrintTo(const DescribedValue& c, std::ostream* out) { *out << c.line; }

class RegistryDescriptionTest : public ::testing::TestWithParam<DescribedValue> {};

TEST_P(RegistryDescriptionTest, EachValueFormGivesItsTypeAndBytes) {
  engine::RegistryTree tree;
  // A value line needs a key above it, so each form is placed under K.
  fake::DescribeRegistry(tree, std::string("[K]\n") + GetParam().line);
  const engine::RegistryValue* value = tree.AddKey("K").FindValue("V");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->type, GetParam().type);
  EXPECT_EQ(value->data, GetParam().data);
}

// Multi text ends each string with a zero and the list with one more. A dword is stored low byte
// first, so 1f gives 1F 0 0 0. The type number in hex(b) is itself hexadecimal, 11 for REG_QWORD,
// and the bytes are kept as given even when there are fewer than the type would need.
INSTANTIATE_TEST_SUITE_P(
    Forms, RegistryDescriptionTest,
    ::testing::Values(DescribedValue{R"("V"="Ab")", REG_SZ, {'A', 'b', 0}},
                      DescribedValue{R"("V"="q\"\\\x41")", REG_SZ, {'q', '"', '\\', 'A', 0}},
                      DescribedValue{R"("V" = expand:"%W%")", REG_EXPAND_SZ, {'%', 'W', '%', 0}},
                      DescribedValue{R"("V"=multi:"a", "b")", REG_MULTI_SZ, {'a', 0, 'b', 0, 0}},
                      DescribedValue{R"("V"=dword:0000001f)", REG_DWORD, {0x1F, 0, 0, 0}},
                      DescribedValue{R"("V"=hex:41,00, ff)", REG_BINARY, {0x41, 0x00, 0xFF}},
                      DescribedValue{R"("V"=hex:)", REG_BINARY, {}},
                      DescribedValue{R"("V"=hex(4):)", REG_DWORD, {}},
                      DescribedValue{R"("V"=hex(b):01,02)", REG_QWORD, {1, 2}}));

TEST(RegistryDescription, KeysAndFlagsAsNamed) {
  engine::RegistryTree tree;
  fake::DescribeRegistry(tree, R"reg(
    ; comments and blank lines are skipped

    [A\B] no-full-access
    [A\C]
    @="default"
  )reg");
  // A has no section of its own: it comes into being as the parent of B, and the lookup ignores
  // case.
  const engine::RegistryKey* a = tree.Root().FindSubkey("a");
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->SubkeyCount(), 2u);
  // Subkeys keep the order of their sections, and the flag applies to B alone.
  EXPECT_TRUE(a->Subkey(0).RefusesFullAccess());
  EXPECT_FALSE(a->Subkey(1).RefusesFullAccess());
  // The @ form is stored under the empty name.
  ASSERT_NE(a->Subkey(1).FindValue(""), nullptr);
}

TEST(RegistryDescription, MistakesNameTheLine) {
  // In order: a value before any key, an unknown type word, a bad hex digit, an unclosed bracket,
  // an unknown flag, text after the value, an unknown escape, and a key name one character too
  // long.
  const std::vector<std::string> mistakes = {
      "\"V\"=\"no key yet\"",   "[K]\n\"V\"=word:1",      "[K]\n\"V\"=hex:4g",
      "[K\n",                   "[K] locked",              "[K]\n\"V\"=\"a\" trailing",
      "[K]\n\"V\"=\"\\q\"",     "[" + std::string(256, 'x') + "]"};
  for (const std::string& bad : mistakes) {
    engine::RegistryTree tree;
    try {
      fake::DescribeRegistry(tree, bad);
      // Reached only when nothing was thrown; the failure is recorded and the remaining mistakes
      // are still tried.
      ADD_FAILURE() << "accepted: " << bad;
    } catch (const std::invalid_argument& error) {
      // The overlong name breaks a limit of the tree rather than the syntax, yet its message must
      // name the line as well.
      EXPECT_NE(std::string(error.what()).find("line "), std::string::npos) << error.what();
    }
  }
}

}  // namespace
