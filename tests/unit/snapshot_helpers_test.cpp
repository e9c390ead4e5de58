// The snapshot helpers against scripted version resources, modules and BIOS memory.
#include <gtest/gtest.h>

#include <ostream>
#include <cctype>
#include <string>
#include <vector>

#include "platform/fake/fake_machine.h"
#include "sysinfo/brisel_sys_info.h"
#include "tests/unit/pe_test_image.h"
#include "tests/unit/snapshot_fixture.h"

namespace {

using platform::BYTE;
using platform::DWORD;
using platform::fake::FakeMachine;
using sysinfo::TBriselSysInfo;
using velmar::testing::BuildPeImage;
using velmar::testing::PeImageOptions;

// --- WideBytesToText ---

struct WideCase {
  const char* what;
  std::vector<BYTE> bytes;
  // Passed as its own argument, independent of the size of `bytes`: it may be smaller, zero or
  // negative, but a larger one would let the scan read past the vector.
  int count;
  std::string expected;
};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of the struct; without it a failing case is printed as a raw byte dump.
void PrintTo(const WideCase& c, std::ostream* out) { *out << c.what; }

class WideBytesToTextTest : public ::testing::TestWithParam<WideCase> {};

TEST_P(WideBytesToTextTest, KeepsNonZeroBytesUntilTwoZerosInARow) {
  const WideCase& c = GetParam();
  EXPECT_EQ(TBriselSysInfo::WideBytesToText(c.bytes.data(), c.count), c.expected);
}

// The scan goes byte by byte, not by character pairs. In 41 00 42 43 00 44 each zero stands alone,
// so both are dropped and the four other bytes give "ABCD". With a count of 3, only 41 00 42 are
// looked at, which gives "AB" without any terminator.
INSTANTIATE_TEST_SUITE_P(
    Bytes, WideBytesToTextTest,
    ::testing::Values(WideCase{"text and terminator", {0x41, 0x00, 0x42, 0x00, 0x00, 0x00}, 6, "AB"},
                      WideCase{"terminator first", {0x00, 0x00, 0x41, 0x00}, 4, ""},
                      // The high byte of 'A' and the low byte of U+4200 are two zeros in a row.
                      WideCase{"zeros across two characters", {0x41, 0x00, 0x00, 0x42, 0x42, 0x00, 0x00, 0x00}, 8, "A"},
                      WideCase{"no two zeros: every non-zero byte", {0x41, 0x00, 0x42, 0x43, 0x00, 0x44}, 6, "ABCD"},
                      WideCase{"a character above U+00FF gives both bytes", {0x41, 0x01, 0x00, 0x00}, 4, "A\x01"},
                      WideCase{"the count ends the scan", {0x41, 0x00, 0x42, 0x00, 0x43, 0x00}, 3, "AB"},
                      WideCase{"high bytes kept as they are", {0xC4, 0x00, 0xFF, 0x00, 0x00, 0x00}, 6, "\xC4\xFF"},
                      WideCase{"nothing to scan", {0x41, 0x00}, 0, ""},
                      WideCase{"a negative count scans nothing", {0x41, 0x00}, -5, ""}),
    [](const auto& testInfo) {
      // GoogleTest accepts only letters, digits and underscores in a case name and needs each name
      // to be unique, so two descriptions must not differ in punctuation alone. "nothing to scan"
      // becomes "nothing_to_scan".
      std::string name;
      // The cast matters because isalnum is undefined for a negative char other than EOF.
      for (char c : std::string(testInfo.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// --- ReadFileVersion ---

class ReadFileVersionTest : public ::testing::Test {
 protected:
  // The helpers under test are static and are handed no machine; what a test scripts on this
  // member is what they meet.
  FakeMachine machine;

  void AddFile(const std::string& name, std::vector<BYTE> bytes) { machine.version.files[name] = std::move(bytes); }
};

TEST_F(ReadFileVersionTest, EmptyNameAsksForNothing) {
  EXPECT_EQ(TBriselSysInfo::ReadFileVersion(""), "");
  // The empty result alone would prove little, since a missing file gives the same; the empty list
  // of opened files shows that the name was rejected before any lookup.
  EXPECT_TRUE(machine.version.openedFiles.empty());
}

TEST_F(ReadFileVersionTest, FilesWithoutVersionInformationGiveEmptyText) {
  AddFile("C:\\BDE\\README.TXT", {'h', 'e', 'l', 'l', 'o'});
  AddFile("C:\\BDE\\NOVER.DLL", BuildPeImage({.withVersion = false}).bytes);
  EXPECT_EQ(TBriselSysInfo::ReadFileVersion("C:\\BDE\\IDAPI32.DLL"), "");  // no such file
  EXPECT_EQ(TBriselSysInfo::ReadFileVersion("C:\\BDE\\README.TXT"), "");   // not an executable
  EXPECT_EQ(TBriselSysInfo::ReadFileVersion("C:\\BDE\\NOVER.DLL"), "");    // no version resource
}

struct VersionCase {
  PeImageOptions options;
  std::string expected;
};
// These cases carry no description, so the expected text identifies them in a failure message.
void PrintTo(const VersionCase& c, std::ostream* out) { *out << c.expected; }

class FileVersionTextTest : public ReadFileVersionTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(FileVersionTextTest, FileVersionWordsHighThenLow) {
  AddFile("C:\\BDE\\IDAPI32.DLL", BuildPeImage(GetParam().options).bytes);
  EXPECT_EQ(TBriselSysInfo::ReadFileVersion("C:\\BDE\\IDAPI32.DLL"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Versions, FileVersionTextTest,
    ::testing::Values(VersionCase{{.fileVersionMS = 0x00010002, .fileVersionLS = 0x00030004}, "1.2.3.4"},
                      VersionCase{{.fileVersionMS = 0, .fileVersionLS = 0}, "0.0.0.0"},
                      VersionCase{{.fileVersionMS = 0x00050000, .fileVersionLS = 0x001E0190}, "5.0.30.400"},
                      VersionCase{{.fileVersionMS = 0xFFFFFFFF, .fileVersionLS = 0xFFFF0000}, "65535.65535.65535.0"},
                      // A 64-bit image is read the same way, and the product version is not used.
                      VersionCase{{.pe32Plus = true,
                                   .fileVersionMS = 0x00030033,
                                   .fileVersionLS = 0x00000001,
                                   .productVersionMS = 0x00070000},
                                  "3.51.0.1"}));

// --- QuerySetupVersion ---

int AnswerFourSeven(DWORD* version, DWORD* revision) {
  *version = 4;
  *revision = 7;
  // Non-zero, so that the library's own answer can be told from the 0 returned when nothing was
  // found.
  return 1;
}

// The parameter type pins the signature, so a function of another shape fails to compile here
// instead of being called through the wrong type later.
platform::FARPROC Entry(int (*function)(DWORD*, DWORD*)) { return reinterpret_cast<platform::FARPROC>(function); }

class QuerySetupVersionTest : public ::testing::Test {
 protected:
  FakeMachine machine;
  // Start values that no scripted answer uses, so a failed query that wrote to its outputs would
  // show.
  DWORD version = 111;
  DWORD revision = 222;

  void SetUp() override { Forget(); }
  // The cached handle comes from this test's machine, which is destroyed with the fixture, so it
  // must not reach the next test.
  void TearDown() override { Forget(); }

  // The module-wide cache is shared by every test: start and end empty.
  static void Forget() {
    // Clearing the entry alone is not enough: a kept handle with a null entry counts as a finished
    // lookup, and the next query would not search again.
    sysinfo::SetupModuleHandle = nullptr;
    sysinfo::SetupGetVersionEntry = nullptr;
  }
};

TEST_F(QuerySetupVersionTest, NotLoadedGivesZeroLooksAgainAndLoadsNothing) {
  EXPECT_EQ(TBriselSysInfo::QuerySetupVersion(version, revision), 0);
  EXPECT_EQ(TBriselSysInfo::QuerySetupVersion(version, revision), 0);
  // Two calls for two queries: a failed module lookup is not cached, which is what lets a later
  // load be noticed.
  EXPECT_EQ(machine.modules.getModuleHandleCalls, 2);
  EXPECT_EQ(machine.modules.getProcAddressCalls, 0);
  EXPECT_TRUE(machine.modules.loaded.empty());
  EXPECT_EQ(version, 111u);
  EXPECT_EQ(revision, 222u);
}

TEST_F(QuerySetupVersionTest, FoundOnceAnotherPartOfTheProcessLoadedIt) {
  EXPECT_EQ(TBriselSysInfo::QuerySetupVersion(version, revision), 0);
  machine.modules.Load("C:\\WINDOWS\\SYSTEM\\DSETUP.DLL").exports["DirectXSetupGetVersion"] = Entry(AnswerFourSeven);
  EXPECT_EQ(TBriselSysInfo::QuerySetupVersion(version, revision), 1);
  EXPECT_EQ(version, 4u);
  EXPECT_EQ(revision, 7u);
}

TEST_F(QuerySetupVersionTest, MissingEntryIsKeptUntilANewComponentForgetsTheHandle) {
  // The reference is kept so that the export can be added after the first query has already failed
  // to find it.
  auto& module = machine.modules.Load("dsetup.dll");
  EXPECT_EQ(TBriselSysInfo::QuerySetupVersion(version, revision), 0);
  EXPECT_EQ(machine.modules.getProcAddressCalls, 1);

  // The export appearing later changes nothing: neither call is made again.
  module.exports["DirectXSetupGetVersion"] = Entry(AnswerFourSeven);
  EXPECT_EQ(TBriselSysInfo::QuerySetupVersion(version, revision), 0);
  EXPECT_EQ(machine.modules.getModuleHandleCalls, 1);
  EXPECT_EQ(machine.modules.getProcAddressCalls, 1);
  EXPECT_EQ(version, 111u);

  // A new component empties the handle, so the next query looks both up again.
  TBriselSysInfo component(nullptr);
  EXPECT_EQ(TBriselSysInfo::QuerySetupVersion(version, revision), 1);
  EXPECT_EQ(version, 4u);
}

// --- ReadBiosString ---

class ReadBiosStringTest : public ::testing::Test {
 protected:
  FakeMachine machine;
};

TEST_F(ReadBiosStringTest, UnmappedAreaFaultsToEmptyText) {
  EXPECT_EQ(TBriselSysInfo::ReadBiosString(0xFE061), "");
  // Shows that the empty text follows an attempted read and is not an early exit.
  EXPECT_GT(machine.firmware.readCount, 0);
}

struct BiosCase {
  const char* what;
  DWORD writeAt;
  // Cases with an embedded zero pass an explicit length, because building the string from a plain
  // literal would stop at the first zero and lose it.
  std::string bytes;
  // Separate from `writeAt` so that a case can read where nothing was written, as the last one
  // does at 0x100000.
  DWORD readAt;
  std::string expected;
};
void PrintTo(const BiosCase& c, std::ostream* out) { *out << c.what; }

class BiosTextTest : public ReadBiosStringTest, public ::testing::WithParamInterface<BiosCase> {};

TEST_P(BiosTextTest, BytesUpToTheFirstZero) {
  const BiosCase& c = GetParam();
  machine.firmware.Write(c.writeAt, c.bytes);
  EXPECT_EQ(TBriselSysInfo::ReadBiosString(c.readAt), c.expected) << c.what;
}

// A fault discards the text gathered so far. "WXYZ" fills 0xFDFFC to 0xFDFFF, so the search for a
// zero moves on to 0xFE000 and the result is empty, while "XYZ" with its zero in the same four
// bytes is returned. Likewise the eleven characters from 0xFFFF5 end exactly at 0xFFFFF.
INSTANTIATE_TEST_SUITE_P(
    Areas, BiosTextTest,
    ::testing::Values(
        BiosCase{"name", 0xFE061, std::string("Award Modular BIOS v4.51PG\0junk", 31), 0xFE061,
                 "Award Modular BIOS v4.51PG"},
        BiosCase{"8-bit bytes kept", 0xFE091, std::string("Copyright \xA9 1998\0", 17), 0xFE091, "Copyright \xA9 1998"},
        BiosCase{"zero at the address", 0xFE061, std::string("\0abc", 4), 0xFE061, ""},
        // 0xFEFFE..0xFF002: the text runs on into the next readable page.
        BiosCase{"across a page", 0xFEFFE, std::string("ABCDE\0", 6), 0xFEFFE, "ABCDE"},
        // The zero is the last byte of a page whose successor is unreadable.
        BiosCase{"ends at a page end", 0xFDFFC, std::string("XYZ\0", 4), 0xFDFFC, "XYZ"},
        // No zero before the next page, which faults.
        BiosCase{"runs into an unreadable page", 0xFDFFC, "WXYZ", 0xFDFFC, ""},
        // The date at F000:FFF5 without a zero before the end of the first megabyte.
        BiosCase{"no zero before the end of the area", 0xFFFF5, "08/21/98XYZ", 0xFFFF5, ""},
        BiosCase{"date with its zero", 0xFFFF5, std::string("08/21/98\0", 9), 0xFFFF5, "08/21/98"},
        BiosCase{"past the first megabyte", 0xFE061, std::string("A\0", 2), 0x100000, ""}),
    velmar::testing::CaseName());

}  // namespace
