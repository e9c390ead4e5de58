// The version library's calls over malformed and cut-short images: never a
// read out of bounds, never a crash, and no version unless one is there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/fake/fake_machine.h"
#include "platform/version.h"
#include "sysinfo/brisel_sys_info.h"
#include "tests/unit/pe_test_image.h"

namespace {

using platform::BYTE;
using platform::fake::FakeMachine;
using sysinfo::TBriselSysInfo;
using velmar::testing::BuildPeImage;
using velmar::testing::PeImage;
using velmar::testing::pe_detail::Put16;
using velmar::testing::pe_detail::Put32;

constexpr const char* kFile = "C:\\BDE\\IDAPI32.DLL";

class VersionResourceTest : public ::testing::Test {
 protected:
  FakeMachine machine;
  // Being const, it makes a test copy the bytes before cutting or damaging them, so each case
  // starts from the same intact image.
  const PeImage good = BuildPeImage();

  // ReadFileVersion gets only a path, so the bytes have to stand in the fake machine under that
  // path before the call. Each call replaces the entry of the one before, so one fixture can go
  // through thousands of images in turn.
  std::string VersionOf(std::vector<BYTE> bytes) {
    machine.version.files[kFile] = std::move(bytes);
    return TBriselSysInfo::ReadFileVersion(kFile);
  }
};

TEST_F(VersionResourceTest, AnImageCutShortHasAVersionOnlyIfTheWholeBlockIsThere) {
  for (std::size_t length = 0; length < good.bytes.size(); ++length) {
    std::vector<BYTE> cut(good.bytes.begin(), good.bytes.begin() + static_cast<std::ptrdiff_t>(length));
    EXPECT_EQ(VersionOf(std::move(cut)), length >= good.versionEnd ? "1.2.3.4" : "") << "cut at " << length;
  }
}

// Offsets below are those of the image BuildPeImage lays out: COFF header
// at 0x44, optional header at 0x58, resource tables at 0x200 (type
// directory), 0x218 (name), 0x230 (language), 0x248 (data entry), and the
// version block at 0x258.
struct Damage {
  // Serves as the failure message and, with its other characters replaced, as the test's name; two
  // texts that differ only in punctuation would clash.
  const char* what;
  // A plain function pointer, so the lambdas given for it cannot capture anything; it edits the
  // test's own copy in place.
  void (*apply)(std::vector<BYTE>&);
};

// GoogleTest finds this through the namespace of Damage, so the two must stay together; without it
// a parameter would be printed as raw bytes.
void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.what; }

class DamagedImageTest : public VersionResourceTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedImageTest, GivesNoVersion) {
  std::vector<BYTE> bytes = good.bytes;
  GetParam().apply(bytes);
  EXPECT_EQ(VersionOf(std::move(bytes)), "") << GetParam().what;
}

// Each case changes a single field, so the empty result comes from that field alone. The block
// takes 92 bytes, 40 before the fixed information and 52 for it: a value length of 40 is too short
// for the structure, and one of 60 would end at 100, past the block. In the section case the block
// starts 0x58 into a section of 0x200 bytes, so a claim of 0x1A9 bytes ends at 0x201.
INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedImageTest,
    ::testing::Values(
        Damage{"not MZ", [](std::vector<BYTE>& b) { b[0] = 'X'; }},
        Damage{"PE header past the end", [](std::vector<BYTE>& b) { Put32(b, 0x3C, 0xFFFFFFF0); }},
        Damage{"not PE", [](std::vector<BYTE>& b) { b[0x41] = 'X'; }},
        Damage{"unknown optional header", [](std::vector<BYTE>& b) { Put16(b, 0x58, 0x107); }},
        Damage{"too few data directories", [](std::vector<BYTE>& b) { Put32(b, 0x58 + 92, 2); }},
        Damage{"optional header too short for the resource entry", [](std::vector<BYTE>& b) { Put16(b, 0x54, 100); }},
        Damage{"no resource directory", [](std::vector<BYTE>& b) { Put32(b, 0x58 + 96 + 16, 0); }},
        Damage{"65535 sections", [](std::vector<BYTE>& b) { Put16(b, 0x46, 0xFFFF); }},
        Damage{"section data past the end", [](std::vector<BYTE>& b) { Put32(b, 0x58 + 224 + 20, 0x7FFFFFFF); }},
        Damage{"resource outside every section", [](std::vector<BYTE>& b) { Put32(b, 0x58 + 96 + 16, 0x5000); }},
        Damage{"65535 resource types", [](std::vector<BYTE>& b) { Put16(b, 0x200 + 14, 0xFFFF); }},
        Damage{"no RT_VERSION", [](std::vector<BYTE>& b) { Put32(b, 0x200 + 16, 3); }},
        Damage{"RT_VERSION without a directory", [](std::vector<BYTE>& b) { Put32(b, 0x200 + 20, 0x48); }},
        Damage{"a directory pointing back at the root",
               [](std::vector<BYTE>& b) { Put32(b, 0x218 + 20, 0x80000000u); }},
        Damage{"language directory offset past the section",
               [](std::vector<BYTE>& b) { Put32(b, 0x218 + 20, 0x8FFFFFF0u); }},
        Damage{"empty language directory", [](std::vector<BYTE>& b) { Put16(b, 0x230 + 14, 0); }},
        Damage{"data outside the image", [](std::vector<BYTE>& b) { Put32(b, 0x248, 0xFFFFFFF0); }},
        Damage{"data longer than its resource", [](std::vector<BYTE>& b) { Put32(b, 0x248 + 4, 40); }},
        // The block itself fits; the data the entry claims runs one byte past the section.
        Damage{"data past the end of its section", [](std::vector<BYTE>& b) { Put32(b, 0x248 + 4, 0x200 - 0x58 + 1); }},
        Damage{"block longer than the section", [](std::vector<BYTE>& b) { Put16(b, 0x258, 0xFFFF); }},
        Damage{"block shorter than its header", [](std::vector<BYTE>& b) { Put16(b, 0x258, 20); }},
        Damage{"wrong key", [](std::vector<BYTE>& b) { b[0x258 + 6] = 'X'; }},
        Damage{"fixed information too short", [](std::vector<BYTE>& b) { Put16(b, 0x258 + 2, 40); }},
        Damage{"fixed information past the block", [](std::vector<BYTE>& b) { Put16(b, 0x258 + 2, 60); }},
        Damage{"wrong signature", [](std::vector<BYTE>& b) { Put32(b, 0x258 + 40, 0xFEEF04BE); }}),
    [](const auto& testInfo) {
      // GoogleTest accepts only letters, digits and underscores here, so "not MZ" becomes
      // "not_MZ". The cast is needed because isalnum is undefined for a negative char.
      std::string name;
      for (char c : std::string(testInfo.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST_F(VersionResourceTest, RandomDamageNeverReadsOutOfBounds) {
  // With a fixed seed the same standard library draws the same damage on every run, so a failing
  // round can be repeated.
  std::mt19937 random(20240501);
  for (int round = 0; round < 4000; ++round) {
    std::vector<BYTE> bytes = good.bytes;
    const int flips = std::uniform_int_distribution<int>(1, 8)(random);
    for (int i = 0; i < flips; ++i) {
      // Mostly the headers and resource tables, where the offsets are.
      const std::size_t limit = i % 2 == 0 ? 0x300 : bytes.size();
      // Even turns hit the first 0x300 bytes and odd ones the whole image, so of three changes at
      // least two fall in the front part. The image must be at least 0x300 bytes long for the
      // index to be valid.
      bytes[std::uniform_int_distribution<std::size_t>(0, limit - 1)(random)] =
          static_cast<BYTE>(std::uniform_int_distribution<int>(0, 255)(random));
    }
    // The cut follows the changes because their indexes are drawn over the full length. It keeps
    // between half of the bytes and all of them.
    bytes.resize(std::uniform_int_distribution<std::size_t>(bytes.size() / 2, bytes.size())(random));
    const std::string version = VersionOf(std::move(bytes));
    // Damage can miss the version or merely alter its numbers, so a version is allowed; only its
    // shape, three dots or nothing at all, is checked.
    EXPECT_TRUE(version.empty() || std::count(version.begin(), version.end(), '.') == 3) << version;
  }
}

TEST_F(VersionResourceTest, ABlockCutToASmallBufferHoldsNoFixedInformation) {
  machine.version.files[kFile] = good.bytes;
  const platform::DWORD size = platform::GetFileVersionInfoSizeA(kFile, nullptr);
  ASSERT_EQ(size, 92u);
  std::vector<BYTE> block(size, 0xCC);
  void* info = nullptr;
  platform::UINT length = 0;

  // Sixty bytes hold the 40 before the fixed information but only 20 of its 52, so the copy
  // succeeds and the lookup has to fail. A buffer of one byte cannot even hold the block's
  // two-byte length, and there the copy itself fails.
  ASSERT_TRUE(platform::GetFileVersionInfoA(kFile, 0, 60, block.data()));
  EXPECT_FALSE(platform::VerQueryValueA(block.data(), "\\", &info, &length));
  EXPECT_FALSE(platform::GetFileVersionInfoA(kFile, 0, 1, block.data()));

  ASSERT_TRUE(platform::GetFileVersionInfoA(kFile, 0, size, block.data()));
  ASSERT_TRUE(platform::VerQueryValueA(block.data(), "\\", &info, &length));
  EXPECT_EQ(length, sizeof(platform::VS_FIXEDFILEINFO));
  // The result points into the caller's buffer, so it lasts only as long as `block` does. The 40
  // bytes are three two-byte fields, the 32-byte key with its terminator, and two bytes of
  // padding.
  EXPECT_EQ(info, block.data() + 40);
  // Only the fixed file information is looked up.
  EXPECT_FALSE(platform::VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &info, &length));
}

}  // namespace
