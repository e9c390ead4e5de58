// The host's memory, system, version and name sources, read from recorded
// machines and from broken files.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/host/facts/address_space.h"
#include "platform/host/facts/kernel_release.h"
#include "platform/host/kernel/last_error.h"
#include "platform/host/facts/meminfo.h"
#include "platform/host/kernel/name_buffer.h"
#include "platform/host/facts/processor_identity.h"
#include "platform/host/facts/system_info_facts.h"
#include "platform/host/system/system_reader.h"
#include "tests/unit/temporary_tree.h"

namespace {

using namespace platform;
using namespace platform::host;
using velmar::testing::TemporaryTree;

// The kB of meminfo are units of 1024 bytes. The 64-bit type keeps the products below from
// wrapping: 16089436 * 1024 is already beyond 32 bits.
constexpr std::uint64_t kKiB = 1024;
// What a 32-bit field holds when the real figure does not fit.
constexpr DWORD kOverflow = 0xFFFF'FFFF;

std::string Fixture(const std::string& tree) { return std::string(VELMAR_FIXTURES) + "/" + tree; }

// Signatures of CPUID leaf 1 of the recorded machines' processors.
constexpr DWORD kTigerLake = 0x0008'06C1;   // Intel family 6, model 0x8C, stepping 1
constexpr DWORD kVermeer = 0x00A2'0F10;     // AMD family 0x19, model 0x21, stepping 0
constexpr DWORD kQemu64 = 0x0006'0FB1;      // family 15, model 0x6B, stepping 1

std::vector<unsigned> Processors(unsigned count) {
  std::vector<unsigned> processors;
  for (unsigned n = 0; n < count; ++n) processors.push_back(n);
  return processors;
}

// What uname, sched_getaffinity and CPUID told the recorded machine's
// process; its kernel keeps uname's texts in /proc/sys/kernel too.
DirectFacts RecordedFacts(const SourceRoot& root, DWORD signature, unsigned processors) {
  DirectFacts facts;
  // A file that cannot be read becomes an empty text, so the broken trees still give a reader to
  // test.
  facts.release = root.ReadLine("/proc/sys/kernel/osrelease").value_or("");
  facts.nodename = root.ReadLine("/proc/sys/kernel/hostname").value_or("");
  facts.machine = root.ReadLine("/proc/sys/kernel/arch").value_or("");
  facts.allowedProcessors = Processors(processors);
  facts.pageSize = 4096;
  facts.cpuidSignature = signature;
  return facts;
}

// Builds a reader that takes its files from the tree and its direct facts from a callback. The
// lambda holds the facts by value, since the local they are copied from is gone once the reader is
// returned.
SystemReader ReaderOf(const std::string& tree, DWORD signature = kTigerLake, unsigned processors = 8) {
  const SourceRoot root(Fixture(tree));
  const DirectFacts facts = RecordedFacts(root, signature, processors);
  return SystemReader(root, [facts] { return facts; });
}

MEMORYSTATUS MemoryStatusOf(SystemReader& reader) {
  // Zeroed first, so a figure that the reader does not write shows up as 0.
  MEMORYSTATUS status{};
  status.dwLength = sizeof status;
  reader.GlobalMemoryStatus(&status);
  return status;
}

// --- /proc/meminfo -----------------------------------------------------------

// Names a case after the tree it reads ("laptop_intel", "broken_empty").
struct TreeName {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& param) const {
    std::string name;
    std::string_view tree = param.param.tree;
    if (tree.starts_with("machines/")) tree.remove_prefix(9);
    // GoogleTest takes letters, digits and underscores in a case's name, and the names within one
    // instantiation must differ. The cast is needed because isalnum is undefined for negative char
    // values.
    for (const char c : tree) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
  }
};

struct MemInfoCase {
  const char* tree;
  // In the order total, available, swap, commit limit, committed. A 0 is a figure that was read,
  // as on a machine without swap; {} means that nothing was read.
  MemInfo expected;
};
// GoogleTest finds this by argument-dependent lookup and prints the tree's name for a failing case
// instead of the raw bytes of the struct.
void PrintTo(const MemInfoCase& c, std::ostream* out) { *out << c.tree; }

class MemInfoSource : public ::testing::TestWithParam<MemInfoCase> {};

TEST_P(MemInfoSource, GivesTheFiguresInBytesAndNothingForWhatItCannotRead) {
  // Reading does not fail as a whole: a tree that does not exist gives a record of empty figures,
  // the same as an empty or garbled file.
  const MemInfo info = ReadMemInfo(SourceRoot(Fixture(GetParam().tree)));
  const MemInfo& expected = GetParam().expected;
  EXPECT_EQ(info.memTotal, expected.memTotal);
  EXPECT_EQ(info.memAvailable, expected.memAvailable);
  EXPECT_EQ(info.swapTotal, expected.swapTotal);
  EXPECT_EQ(info.commitLimit, expected.commitLimit);
  EXPECT_EQ(info.committedAs, expected.committedAs);
}

INSTANTIATE_TEST_SUITE_P(
    Machines, MemInfoSource,
    ::testing::Values(
        MemInfoCase{"machines/laptop-intel",
                    {16089436 * kKiB, 11203344 * kKiB, 2097148 * kKiB, 10141864 * kKiB, 9876544 * kKiB}},
        MemInfoCase{"machines/desktop-amd", {65768712 * kKiB, 58123456 * kKiB, 0, 32884356 * kKiB, 12345678 * kKiB}},
        MemInfoCase{"machines/minimal-vm", {3006184 * kKiB, 2531200 * kKiB, 0, 1503092 * kKiB, 612348 * kKiB}},
        // Cut inside MemAvailable's number: what precedes it still counts.
        MemInfoCase{"broken/truncated", {16089436 * kKiB, {}, {}, {}, {}}},
        MemInfoCase{"broken/empty", {}}, MemInfoCase{"broken/garbage", {}}, MemInfoCase{"no-such-machine", {}}),
    TreeName());

// A plain TEST may share the suite's name with the TEST_P above, because parameterised cases are
// registered under the prefix of their instantiation, here Machines.
TEST(MemInfoSource, TakesTheFirstWellFormedLineOfAName) {
  // The first line is skipped because "12x" is no number, the second is taken, and the third comes
  // too late.
  const MemInfo info = ParseMemInfo("MemTotal: 12x kB\nMemTotal: 8 kB\nMemTotal: 9 kB\nSwapTotal: 5\n");
  EXPECT_EQ(info.memTotal, 8 * kKiB);
  EXPECT_EQ(info.swapTotal, std::nullopt) << "a figure without its unit may be cut short";
  // 18014398509481984 is 2^54, and times 1024 that is 2^64, one more than 64 bits hold.
  EXPECT_EQ(ParseMemInfo("MemTotal: 18014398509481984 kB\n").memTotal, std::nullopt) << "beyond 64 bits in bytes";
}

TEST(OvercommitSource, NamesTheModeOrTheKernelsDefault) {
  EXPECT_EQ(ParseOvercommitMode("0\n"), OvercommitMode::kHeuristic);
  EXPECT_EQ(ParseOvercommitMode("1\n"), OvercommitMode::kAlways);
  EXPECT_EQ(ParseOvercommitMode("2\n"), OvercommitMode::kStrict);
  // Text that names no mode falls back to the heuristic one, so an unreadable setting does not
  // switch on the strict accounting.
  EXPECT_EQ(ParseOvercommitMode("strict\n"), OvercommitMode::kHeuristic);
  EXPECT_EQ(ParseOvercommitMode(""), OvercommitMode::kHeuristic);
}

// --- GlobalMemoryStatus ---------------------------------------------------------

struct MemoryStatusCase {
  const char* tree;
  // The first 0 in the rows below stands in dwLength's place and is not compared; the test checks
  // that field against the structure's size.
  MEMORYSTATUS expected;  // all but dwLength
};
void PrintTo(const MemoryStatusCase& c, std::ostream* out) { *out << c.tree; }

class MemoryStatus : public ::testing::TestWithParam<MemoryStatusCase> {};

TEST_P(MemoryStatus, ReportsEachFigureOrLeavesItAsPrepared) {
  SystemReader reader = ReaderOf(GetParam().tree);
  const MEMORYSTATUS status = MemoryStatusOf(reader);
  const MEMORYSTATUS& expected = GetParam().expected;
  EXPECT_EQ(status.dwLength, sizeof(MEMORYSTATUS));
  // The load is the used share of physical memory, rounded down. On the laptop (16089436 -
  // 11203344) * 100 / 16089436 is 30.4 and gives 30; on the desktop 11.6 gives 11.
  EXPECT_EQ(status.dwMemoryLoad, expected.dwMemoryLoad);
  EXPECT_EQ(status.dwTotalPhys, expected.dwTotalPhys);
  EXPECT_EQ(status.dwAvailPhys, expected.dwAvailPhys);
  // The total is physical memory plus swap unless overcommit is strict; then it is the commit
  // limit. The small machine has 1503092 - 612348 = 890744 KiB of it left. With swap unknown, as
  // in the truncated tree, the field stays 0.
  EXPECT_EQ(status.dwTotalPageFile, expected.dwTotalPageFile);
  EXPECT_EQ(status.dwAvailPageFile, expected.dwAvailPageFile);
  // An address-space limit, where there is one, replaces the size of the user space: 0xC000'0000
  // less the 0x1000'0000 bytes mapped leaves 0xB000'0000.
  EXPECT_EQ(status.dwTotalVirtual, expected.dwTotalVirtual);
  EXPECT_EQ(status.dwAvailVirtual, expected.dwAvailVirtual);
}

INSTANTIATE_TEST_SUITE_P(
    Machines, MemoryStatus,
    ::testing::Values(
        // 16 GiB with swap, heuristic overcommit: every figure is beyond 32 bits.
        MemoryStatusCase{"machines/laptop-intel",
                         {0, 30, kOverflow, kOverflow, kOverflow, kOverflow, kOverflow, kOverflow}},
        // 64 GiB, no swap, run under a 3 GiB address-space limit with 256 MiB mapped.
        MemoryStatusCase{"machines/desktop-amd",
                         {0, 11, kOverflow, kOverflow, kOverflow, kOverflow, 0xC000'0000, 0xB000'0000}},
        // 3 GiB under strict overcommit: between 2 and 4 GiB as they are, the
        // commit limit the kernel enforces and what is left of it.
        MemoryStatusCase{"machines/minimal-vm",
                         {0, 15, 3006184u * 1024, 2531200u * 1024, 1503092u * 1024, (1503092u - 612348u) * 1024, kOverflow,
                          kOverflow}},
        MemoryStatusCase{"broken/truncated", {0, 0, kOverflow, 0, 0, 0, 0, 0}},
        MemoryStatusCase{"broken/empty", {}}, MemoryStatusCase{"broken/garbage", {}}),
    TreeName());

struct FitCase {
  std::uint64_t memTotalKiB;
  DWORD reported;
};
void PrintTo(const FitCase& c, std::ostream* out) { *out << c.memTotalKiB << " KiB"; }

class MemoryFigureFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(MemoryFigureFit, BeyondThirtyTwoBitsIsTheOverflowMark) {
  TemporaryTree machine;
  machine.Write("/proc/meminfo", "MemTotal: " + std::to_string(GetParam().memTotalKiB) + " kB\n");
  SystemReader reader(SourceRoot(machine.Root()), [] { return DirectFacts{}; });
  EXPECT_EQ(MemoryStatusOf(reader).dwTotalPhys, GetParam().reported);
}

// 4194303 KiB is 0xFFFF'FC00 bytes, the largest whole KiB count below the mark; one more makes
// 2^32. 2^31 must come through as it is, and 2^30 KiB is 2^40 bytes, whose low 32 bits are zero,
// so plain truncation would report no memory at all.
INSTANTIATE_TEST_SUITE_P(Boundaries, MemoryFigureFit,
                         ::testing::Values(FitCase{2097151, 0x7FFF'FC00}, FitCase{2097152, 0x8000'0000},
                                           FitCase{4194303, 0xFFFF'FC00}, FitCase{4194304, kOverflow},
                                           FitCase{1u << 30, kOverflow}));

TEST(MemoryStatus, CommitChargeAboveTheLimitLeavesNothingAndALoadNeverExceedsAHundred) {
  TemporaryTree machine;
  // Available exceeds total and committed exceeds the limit, so both unsigned subtractions would
  // wrap to huge values unless they stop at zero.
  machine.Write("/proc/meminfo",
                "MemTotal: 1000 kB\nMemAvailable: 2000 kB\nSwapTotal: 0 kB\nCommitLimit: 500 kB\nCommitted_AS: 900 kB\n");
  // Mode 2 makes the commit limit the total; otherwise the total would be physical memory plus
  // swap, 1000 KiB here and not 500.
  machine.Write("/proc/sys/vm/overcommit_memory", "2\n");
  SystemReader reader(SourceRoot(machine.Root()), [] { return DirectFacts{}; });
  const MEMORYSTATUS status = MemoryStatusOf(reader);
  EXPECT_EQ(status.dwMemoryLoad, 0u);
  EXPECT_EQ(status.dwTotalPageFile, 500 * 1024u);
  EXPECT_EQ(status.dwAvailPageFile, 0u);
}

TEST(MemoryStatus, HugeKernelFiguresNeitherWrapTheLoadNorThePageFile) {
  struct Case {
    const char* what;
    const char* meminfo;
    // In bytes the first total is about 6.7 * 10^17, and a hundredfold of it passes the 64-bit
    // limit of about 1.8 * 10^19. The load must still come out as 99: five free KiB keep it just
    // under 100.
    DWORD load;
    // 2^53 KiB is 2^63 bytes, and twice that wraps to exactly 0, which would look like no page
    // file. The first case names no swap, so its total stays 0.
    DWORD totalPageFile;
  } const cases[] = {
      {"a load whose product needs more than 64 bits", "MemTotal: 657687121234567 kB\nMemAvailable: 5 kB\n", 99, 0},
      {"physical memory and swap that sum beyond 64 bits",
       "MemTotal: 9007199254740992 kB\nMemAvailable: 9007199254740992 kB\nSwapTotal: 9007199254740992 kB\n", 0,
       kOverflow},
      {"the largest figures", "MemTotal: 18014398509481983 kB\nMemAvailable: 0 kB\nSwapTotal: 18014398509481983 kB\n",
       100, kOverflow},
  };
  for (const Case& c : cases) {
    TemporaryTree machine;
    machine.Write("/proc/meminfo", c.meminfo);
    SystemReader reader(SourceRoot(machine.Root()), [] { return DirectFacts{}; });
    const MEMORYSTATUS status = MemoryStatusOf(reader);
    EXPECT_EQ(status.dwMemoryLoad, c.load) << c.what;
    EXPECT_EQ(status.dwTotalPageFile, c.totalPageFile) << c.what;
  }
}

TEST(MemoryStatus, ANullRecordIsIgnored) {
  SystemReader reader = ReaderOf("machines/laptop-intel");
  reader.GlobalMemoryStatus(nullptr);
}

// --- address space ---------------------------------------------------------------

TEST(AddressSpaceSource, TheUserPartIsTheLowerHalfOfTheVirtualAddressesLessAPage) {
  // Half of a 48-bit space is 2^47 bytes; less one page of 4096 that is 0x7FFF'FFFF'F000.
  EXPECT_EQ(UserSpaceEnd(48, 4096), 0x7FFF'FFFF'F000u);
  EXPECT_EQ(UserSpaceEnd(57, 4096), 0xFF'FFFF'FFFF'F000u);
  EXPECT_EQ(UserSpaceEnd(64, 4096), 0x7FFF'FFFF'FFFF'F000u);
  // From here on the arguments are refused rather than computed. Half of a 65-bit space would be
  // 2^64 bytes, which a 64-bit integer cannot hold.
  EXPECT_EQ(UserSpaceEnd(32, 4096), std::nullopt);
  EXPECT_EQ(UserSpaceEnd(65, 4096), std::nullopt);
  EXPECT_EQ(UserSpaceEnd(48, 0), std::nullopt);
}

struct AddressSpaceCase {
  const char* tree;
  // An empty limit on a recorded machine means that the process runs without one; in the broken
  // trees it means that nothing could be read.
  std::optional<std::uint64_t> lowest, end, limit, mapped;
};
void PrintTo(const AddressSpaceCase& c, std::ostream* out) { *out << c.tree; }

class AddressSpaceSource : public ::testing::TestWithParam<AddressSpaceCase> {};

TEST_P(AddressSpaceSource, ReadsEachBoundOrNothing) {
  const SourceRoot root(Fixture(GetParam().tree));
  const AddressSpace space = ReadAddressSpace(root);
  EXPECT_EQ(space.lowest, GetParam().lowest);
  EXPECT_EQ(ReadUserSpaceEnd(root, 4096), GetParam().end);
  EXPECT_EQ(space.limit, GetParam().limit);
  EXPECT_EQ(space.mapped, GetParam().mapped);
}

INSTANTIATE_TEST_SUITE_P(
    Machines, AddressSpaceSource,
    ::testing::Values(AddressSpaceCase{"machines/laptop-intel", 65536, 0x7FFF'FFFF'F000u, {}, 245760 * kKiB},
                      AddressSpaceCase{"machines/desktop-amd", 65536, 0x7FFF'FFFF'F000u, 3221225472u, 262144 * kKiB},
                      AddressSpaceCase{"machines/minimal-vm", 4096, 0x7FFF'FFFF'F000u, {}, 98304 * kKiB},
                      AddressSpaceCase{"broken/truncated", {}, {}, {}, {}},
                      AddressSpaceCase{"broken/empty", {}, {}, {}, {}},
                      AddressSpaceCase{"broken/garbage", {}, {}, {}, {}}),
    TreeName());

// --- GetSystemInfo ------------------------------------------------------------------

struct SystemInfoCase {
  const char* tree;
  DWORD signature;
  unsigned processors;
  // The second value belongs to the reserved word and is not compared. kOverflow as the highest
  // address means that the user space ends beyond 32 bits.
  SYSTEM_INFO expected;
};
void PrintTo(const SystemInfoCase& c, std::ostream* out) { *out << c.tree; }

class SystemInformation : public ::testing::TestWithParam<SystemInfoCase> {};

TEST_P(SystemInformation, ReportsTheMachineAsAThirtyTwoBitProgramSeesIt) {
  SystemReader reader = ReaderOf(GetParam().tree, GetParam().signature, GetParam().processors);
  SYSTEM_INFO info{};
  reader.GetSystemInfo(&info);
  const SYSTEM_INFO& expected = GetParam().expected;
  EXPECT_EQ(info.wProcessorArchitecture, expected.wProcessorArchitecture);
  EXPECT_EQ(info.dwPageSize, expected.dwPageSize);
  EXPECT_EQ(info.lpMinimumApplicationAddress, expected.lpMinimumApplicationAddress);
  EXPECT_EQ(info.lpMaximumApplicationAddress, expected.lpMaximumApplicationAddress);
  EXPECT_EQ(info.dwActiveProcessorMask, expected.dwActiveProcessorMask);
  EXPECT_EQ(info.dwNumberOfProcessors, expected.dwNumberOfProcessors);
  EXPECT_EQ(info.dwProcessorType, expected.dwProcessorType);
  EXPECT_EQ(info.dwAllocationGranularity, expected.dwAllocationGranularity);
  EXPECT_EQ(info.wProcessorLevel, expected.wProcessorLevel);
  EXPECT_EQ(info.wProcessorRevision, expected.wProcessorRevision);
}

INSTANTIATE_TEST_SUITE_P(
    Machines, SystemInformation,
    ::testing::Values(
        SystemInfoCase{"machines/laptop-intel", kTigerLake, 8, {0, 0, 4096, 65536, kOverflow, 0xFF, 8, 586, 4096, 6, 0x8C01}},
        SystemInfoCase{"machines/desktop-amd",
                       kVermeer,
                       32,
                       {0, 0, 4096, 65536, kOverflow, 0xFFFF'FFFF, 32, 586, 4096, 0x19, 0x2100}},
        SystemInfoCase{"machines/minimal-vm", kQemu64, 2, {0, 0, 4096, 4096, kOverflow, 0x3, 2, 586, 4096, 15, 0x6B01}},
        // Nothing recorded but the direct facts: an unknown architecture.
        SystemInfoCase{"broken/garbage", 0, 1, {0xFFFF, 0, 4096, 0, 0, 0x1, 1, 0, 4096, 0, 0}},
        SystemInfoCase{"broken/empty", 0, 1, {0xFFFF, 0, 4096, 0, 0, 0x1, 1, 0, 4096, 0, 0}}),
    TreeName());

// What the system information is rendered from: each field's fact with its
// source, or why the process was given nothing for it.
TEST(SystemInformationFacts, EachFieldNamesItsSourceOrWhyItHasNone) {
  DirectFacts given;
  given.machine = "x86_64";
  given.allowedProcessors = {3, 5};
  given.pageSize = 4096;
  given.cpuidSignature = kTigerLake;
  const SystemInfoFacts known = SystemInfoFactsOf(given);
  EXPECT_EQ(known.architecture.value, WORD{PROCESSOR_ARCHITECTURE_INTEL});
  EXPECT_EQ(known.architecture.origin, "uname: the machine");
  ASSERT_TRUE(known.processors.Known());
  EXPECT_EQ(known.processors.value->activeMask, 0x28u);
  EXPECT_EQ(known.processors.value->count, 2u);
  EXPECT_EQ(known.level.value, WORD{6});
  EXPECT_EQ(known.revision.origin, "CPUID leaf 1: the display model and stepping");
  EXPECT_EQ(known.pageSize.value, 4096u);
  EXPECT_EQ(known.allocationGranularity.origin, "sysconf(_SC_PAGESIZE): Linux maps memory in pages");

  const SystemInfoFacts none = SystemInfoFactsOf(DirectFacts{});
  for (const auto& [field, found, origin] :
       {std::tuple{"architecture", none.architecture.Known(), none.architecture.origin},
        std::tuple{"processors", none.processors.Known(), none.processors.origin},
        std::tuple{"type", none.type.Known(), none.type.origin},
        std::tuple{"level", none.level.Known(), none.level.origin},
        std::tuple{"revision", none.revision.Known(), none.revision.origin},
        std::tuple{"page size", none.pageSize.Known(), none.pageSize.origin},
        std::tuple{"granularity", none.allocationGranularity.Known(), none.allocationGranularity.origin}}) {
    EXPECT_FALSE(found) << field;
    EXPECT_NE(origin.find("gave no"), std::string::npos) << field << ": " << origin;
  }
}

struct IdentityCase {
  DWORD signature;
  // Empty for a signature that describes no processor the code can name, such as 0 or one of
  // family 2.
  std::optional<ProcessorIdentity> expected;
};
void PrintTo(const IdentityCase& c, std::ostream* out) { *out << "signature " << std::hex << c.signature; }

class ProcessorIdentitySource : public ::testing::TestWithParam<IdentityCase> {};

TEST_P(ProcessorIdentitySource, LevelIsTheDisplayFamilyAndRevisionTheDisplayModelAndStepping) {
  const auto identity = ProcessorIdentityOf(GetParam().signature);
  ASSERT_EQ(identity.has_value(), GetParam().expected.has_value());
  if (!identity) return;
  EXPECT_EQ(identity->type, GetParam().expected->type);
  // For family 15 the extended family is added: 0x00A2'0F10 gives 15 + 0x0A = 0x19. The widest
  // case gives 15 + 255 = 0x10E, so the level needs more than one byte.
  EXPECT_EQ(identity->level, GetParam().expected->level);
  // The revision holds the model in its high byte and the stepping in its low byte. For
  // 0x0008'06C1 the extended model 8 and model 0xC make 0x8C, and stepping 1 completes 0x8C01.
  EXPECT_EQ(identity->revision, GetParam().expected->revision);
}

INSTANTIATE_TEST_SUITE_P(
    Signatures, ProcessorIdentitySource,
    ::testing::Values(IdentityCase{0x0000'0300, ProcessorIdentity{386, 3, 0x0000}},  // 386
                      IdentityCase{0x0000'0435, ProcessorIdentity{486, 4, 0x0305}},  // 486DX4
                      IdentityCase{0x0000'0543, ProcessorIdentity{586, 5, 0x0403}},  // Pentium MMX
                      // The extended model counts for families 6 and 15 only.
                      IdentityCase{0x0001'0543, ProcessorIdentity{586, 5, 0x0403}},
                      IdentityCase{kTigerLake, ProcessorIdentity{586, 6, 0x8C01}},
                      IdentityCase{0x0009'0672, ProcessorIdentity{586, 6, 0x9702}},  // Alder Lake
                      // The extended family counts for family 15 only.
                      IdentityCase{0x0FF0'06C1, ProcessorIdentity{586, 6, 0x0C01}},
                      IdentityCase{0x0000'0F29, ProcessorIdentity{586, 15, 0x0209}},  // Pentium 4
                      IdentityCase{kQemu64, ProcessorIdentity{586, 15, 0x6B01}},
                      IdentityCase{kVermeer, ProcessorIdentity{586, 0x19, 0x2100}},
                      IdentityCase{0x00A6'0F12, ProcessorIdentity{586, 0x19, 0x6102}},  // Zen 4
                      IdentityCase{0x0FFF'FFFF, ProcessorIdentity{586, 0x10E, 0xFF0F}},
                      IdentityCase{0, std::nullopt},  // no leaf 1
                      IdentityCase{0x0000'0200, std::nullopt}));

TEST(ProcessorSet, AThirtyTwoBitProgramIsToldAboutThirtyTwoProcessorsAtMost) {
  const struct {
    std::vector<unsigned> allowed;
    // Bit n stands for processor n, so {1, 3} gives 2 + 8 = 0xA. Processors from 32 on have no
    // bit, and shifting a 32-bit value that far would be undefined.
    DWORD mask;
    // Counts the allowed processors up to 32, not the bits of the mask: {31, 32, 63} sets one bit
    // and still counts 3.
    DWORD count;
  } kCases[] = {
      {Processors(8), 0xFF, 8},
      {{1, 3}, 0xA, 2},
      {Processors(32), 0xFFFF'FFFF, 32},
      {Processors(40), 0xFFFF'FFFF, 32},
      {{31, 32, 63}, 0x8000'0000, 3},
      {{}, 0, 0},
  };
  for (const auto& c : kCases) {
    const ProcessorSet set = ProcessorSetOf(c.allowed);
    EXPECT_EQ(set.activeMask, c.mask) << c.allowed.size() << " processors";
    EXPECT_EQ(set.count, c.count) << c.allowed.size() << " processors";
  }
}

TEST(ProcessorArchitecture, OnlyX86MachinesAreOfTheIntelArchitecture) {
  for (const char* machine : {"x86_64", "i386", "i486", "i586", "i686"})
    EXPECT_EQ(ProcessorArchitectureOf(machine), PROCESSOR_ARCHITECTURE_INTEL) << machine;
  // A near miss such as "x86" counts as unknown, as does an empty or garbled text.
  for (const char* machine : {"aarch64", "riscv64", "x86", "", "\x01\x02"})
    EXPECT_EQ(ProcessorArchitectureOf(machine), PROCESSOR_ARCHITECTURE_UNKNOWN) << machine;
}

// --- GetVersionExA ---------------------------------------------------------------------

TEST(KernelRelease, GivesMajorMinorAndSublevel) {
  const struct {
    const char* release;
    // Two numbers are enough, and a sublevel that is absent becomes 0, as in "6.8-rc1". A dot
    // promises another number, so "6.1.x" is refused. 4294967296 is 2^32 and does not fit in 32
    // bits.
    std::optional<KernelVersion> expected;
  } kCases[] = {
      {"6.1.0-18-amd64", KernelVersion{6, 1, 0}},
      {"6.18.44-fc-v4990", KernelVersion{6, 18, 44}},
      {"3.10.0-1160.el7.x86_64", KernelVersion{3, 10, 0}},
      {"6.8-rc1", KernelVersion{6, 8, 0}},
      {"4.19", KernelVersion{4, 19, 0}},
      {"6.1.x", std::nullopt},
      {"6.", std::nullopt},
      {"6", std::nullopt},
      {"", std::nullopt},
      {"linux-rolling", std::nullopt},
      {"-6.1.0", std::nullopt},
      {" 6.1.0", std::nullopt},
      {"4294967296.1.0", std::nullopt},
  };
  for (const auto& c : kCases) {
    const auto version = ParseKernelRelease(c.release);
    ASSERT_EQ(version.has_value(), c.expected.has_value()) << c.release;
    if (!version) continue;
    EXPECT_EQ(version->major, c.expected->major) << c.release;
    EXPECT_EQ(version->minor, c.expected->minor) << c.release;
    EXPECT_EQ(version->build, c.expected->build) << c.release;
  }
}

OSVERSIONINFOA PreparedVersion() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  // Filled with x and without a closing zero, so a test can tell whether the call wrote the text
  // or left it alone.
  std::memset(info.szCSDVersion, 'x', sizeof info.szCSDVersion);
  return info;
}

TEST(Version, TheKernelReleaseOfTheNtFamilyWithoutServicePack) {
  const struct {
    const char* tree;
    DWORD major, minor, build;
  } kCases[] = {
      {"machines/laptop-intel", 6, 1, 0},
      {"machines/desktop-amd", 6, 8, 0},
      {"machines/minimal-vm", 5, 10, 0},
      // A release that names no version leaves the numbers as prepared.
      {"broken/garbage", 0, 0, 0},
      {"broken/truncated", 0, 0, 0},
  };
  for (const auto& c : kCases) {
    SystemReader reader = ReaderOf(c.tree);
    OSVERSIONINFOA info = PreparedVersion();
    // The call succeeds even when the release names no version; the platform and the empty
    // service-pack text are still filled in.
    ASSERT_EQ(reader.GetVersionExA(&info), 1) << c.tree;
    EXPECT_EQ(info.dwMajorVersion, c.major) << c.tree;
    EXPECT_EQ(info.dwMinorVersion, c.minor) << c.tree;
    EXPECT_EQ(info.dwBuildNumber, c.build) << c.tree;
    EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT) << c.tree;
    EXPECT_EQ(std::string(info.szCSDVersion), "") << c.tree;
  }
}

TEST(Version, FailsAndWritesNothingForARecordOfAnotherSize) {
  SystemReader reader = ReaderOf("machines/laptop-intel");
  // The structure has 148 bytes: five 32-bit fields and 128 characters. 147 and 149 are its
  // neighbours, and 156 is the size of the extended structure of the same API, which is refused
  // here too.
  for (const DWORD size : {0u, 147u, 149u, 156u}) {
    OSVERSIONINFOA info = PreparedVersion();
    info.dwOSVersionInfoSize = size;
    EXPECT_EQ(reader.GetVersionExA(&info), 0) << size;
    EXPECT_EQ(reader.GetLastError(), ERROR_INSUFFICIENT_BUFFER) << size;
    EXPECT_EQ(info.dwMajorVersion, 0u) << size;
    EXPECT_EQ(info.szCSDVersion[0], 'x') << size;
  }
  EXPECT_EQ(reader.GetVersionExA(nullptr), 0);
  EXPECT_EQ(reader.GetLastError(), ERROR_INVALID_PARAMETER);
}

// --- names -------------------------------------------------------------------------------

TEST(ComputerName, IsTheRecordedHostNameWithinTheCapacity) {
  SystemReader reader = ReaderOf("machines/laptop-intel");  // "ilse-thinkpad", 13 characters
  char buffer[30];
  DWORD size = 30;
  ASSERT_EQ(reader.GetComputerNameA(buffer, &size), 1);
  EXPECT_STREQ(buffer, "ilse-thinkpad");
  EXPECT_EQ(size, 13u);
  // One short: the 13 characters need a fourteenth place for the zero. After a success the size
  // leaves the zero out, after this failure it reports the full need, so a caller can retry with
  // it.
  size = 13;
  EXPECT_EQ(reader.GetComputerNameA(buffer, &size), 0);
  EXPECT_EQ(reader.GetLastError(), ERROR_BUFFER_OVERFLOW);
  EXPECT_EQ(size, 14u);
}

struct CopyCase {
  const char* name;
  DWORD capacity;
  bool nullBuffer;
  // Decides whether the size after a success counts the closing zero: 30 or 29 for a name of 29
  // characters.
  CopiedLength length;
  BOOL result;
  // After a failure for lack of room this is the capacity needed, zero included, whichever length
  // a success would report.
  DWORD size;   // after the call
  DWORD error;  // of a failure
};
void PrintTo(const CopyCase& c, std::ostream* out) { *out << c.name << ", capacity " << c.capacity; }

class NameCopy : public ::testing::TestWithParam<CopyCase> {};

TEST_P(NameCopy, CopiesWithItsZeroOrWritesNothing) {
  const CopyCase& c = GetParam();
  char buffer[64];
  std::memset(buffer, '#', sizeof buffer);
  DWORD size = c.capacity;
  const BOOL result = CopyName(c.name, c.nullBuffer ? nullptr : buffer, &size, c.length, ERROR_BUFFER_OVERFLOW);
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(size, c.size);
  if (result) {
    EXPECT_STREQ(buffer, c.name);
  } else {
    EXPECT_EQ(LastError(), c.error);
    EXPECT_EQ(buffer[0], '#') << "a failing copy writes nothing";
  }
}

// With its zero this name fills 30 bytes exactly; the next one is a character longer and needs 31.
constexpr const char* kName29 = "abcdefghijklmnopqrstuvwxyz012";
constexpr const char* kName30 = "abcdefghijklmnopqrstuvwxyz0123";

// Lack of room is reported ahead of a null buffer. With capacity 0 a null buffer is answered with
// the 3 bytes that "vm" needs; with capacity 30 it is an invalid parameter and the size stays as
// passed.
INSTANTIATE_TEST_SUITE_P(
    Capacities, NameCopy,
    ::testing::Values(CopyCase{kName29, 30, false, CopiedLength::kWithoutZero, 1, 29, 0},
                      CopyCase{kName29, 30, false, CopiedLength::kWithZero, 1, 30, 0},
                      CopyCase{kName30, 30, false, CopiedLength::kWithoutZero, 0, 31, ERROR_BUFFER_OVERFLOW},
                      CopyCase{kName30, 30, false, CopiedLength::kWithZero, 0, 31, ERROR_BUFFER_OVERFLOW},
                      CopyCase{"", 1, false, CopiedLength::kWithoutZero, 1, 0, 0},
                      CopyCase{"", 0, false, CopiedLength::kWithZero, 0, 1, ERROR_BUFFER_OVERFLOW},
                      // Asking for the capacity needed.
                      CopyCase{"vm", 0, true, CopiedLength::kWithoutZero, 0, 3, ERROR_BUFFER_OVERFLOW},
                      CopyCase{"vm", 30, true, CopiedLength::kWithoutZero, 0, 30, ERROR_INVALID_PARAMETER}));

TEST(NameCopy, ANullSizeFails) {
  char buffer[8];
  // Without a size there is nowhere to report the need, so the error is the invalid parameter and
  // not the one the caller passed for a short buffer.
  EXPECT_EQ(CopyName("vm", buffer, nullptr, CopiedLength::kWithZero, ERROR_INSUFFICIENT_BUFFER), 0);
  EXPECT_EQ(LastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
