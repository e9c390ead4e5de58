// GlobalMemoryStatusEx over recorded machines: the figures GlobalMemoryStatus
// reports, in full 64-bit bytes where the 32-bit record shows its overflow.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/answer_places.h"
#include "platform/host/system/system_reader.h"
#include "platform/host/facts/memory_facts.h"
#include "platform/host/facts/source_root.h"
#include "tests/unit/temporary_tree.h"

namespace {

using namespace platform;
using namespace platform::host;

constexpr std::uint64_t kKiB = 1024;

SystemReader ReaderOf(const std::string& tree) {
  const SourceRoot root(std::string(VELMAR_FIXTURES) + "/" + tree);
  return SystemReader(root, [] {
    DirectFacts facts;
    facts.pageSize = 4096;
    return facts;
  });
}

TEST(MemoryStatusEx, GivesTheFiguresInFullWhereTheThirtyTwoBitRecordOverflows) {
  SystemReader reader = ReaderOf("machines/laptop-intel");
  MEMORYSTATUSEX ex{};
  ex.dwLength = sizeof ex;
  ASSERT_EQ(reader.GlobalMemoryStatusEx(&ex), 1);
  MEMORYSTATUS status{};
  status.dwLength = sizeof status;
  reader.GlobalMemoryStatus(&status);

  // /proc/meminfo of the laptop: 16 GB, heuristic overcommit.
  EXPECT_EQ(ex.ullTotalPhys, 16'089'436 * kKiB);
  EXPECT_EQ(ex.ullAvailPhys, 11'203'344 * kKiB);
  EXPECT_EQ(ex.ullTotalPageFile, (16'089'436 + 2'097'148) * kKiB);
  EXPECT_EQ(ex.ullAvailPageFile, (16'089'436 + 2'097'148 - 9'876'544) * kKiB);
  EXPECT_EQ(ex.dwMemoryLoad, status.dwMemoryLoad);
  EXPECT_EQ(ex.ullAvailExtendedVirtual, 0u);
  EXPECT_EQ(status.dwTotalPhys, 0xFFFF'FFFFu);
  EXPECT_EQ(status.dwAvailPhys, 0xFFFF'FFFFu);
}

TEST(MemoryStatusEx, FailsOnARecordOfAnotherSizeAndReadsZeroWithoutSources) {
  SystemReader reader = ReaderOf("machines/laptop-intel");
  MEMORYSTATUSEX ex{};
  ex.dwLength = sizeof(MEMORYSTATUS);
  ex.ullTotalPhys = 7;
  EXPECT_EQ(reader.GlobalMemoryStatusEx(&ex), 0);
  EXPECT_EQ(reader.GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(ex.ullTotalPhys, 7u);
  EXPECT_EQ(reader.GlobalMemoryStatusEx(nullptr), 0);

  SystemReader empty = ReaderOf("cpufreq/no-sysfs");
  MEMORYSTATUSEX none{};
  none.dwLength = sizeof none;
  none.ullTotalPhys = 7;
  ASSERT_EQ(empty.GlobalMemoryStatusEx(&none), 1);
  EXPECT_EQ(none.ullTotalPhys, 0u);
  EXPECT_EQ(none.ullAvailPageFile, 0u);
  EXPECT_EQ(none.dwMemoryLoad, 0u);
}

}  // namespace

// The memory facts the status is rendered from: without a source a figure
// is absent and says why, where the platform's 64-bit record can only
// read 0; with one, each names its files. The system service keeps the
// facts of its last status for the report of sources.
TEST(MemoryFacts, AFigureWithoutASourceIsAbsentWithItsReasonNotZero) {
  const MemoryFacts none = ReadMemoryFacts(SourceRoot(std::string(VELMAR_FIXTURES) + "/cpufreq/no-sysfs"), std::nullopt);
  EXPECT_FALSE(none.totalPhysical.Known());
  EXPECT_FALSE(none.load.Known());
  EXPECT_EQ(none.totalPhysical.origin, "/proc/meminfo is missing");
  EXPECT_EQ(none.totalPageFile.origin, "/proc/meminfo gives no commit limit or no swap total");
  EXPECT_EQ(none.totalVirtual.origin, "/proc/sys/vm/mmap_min_addr is missing");

  SystemReader reader = ReaderOf("machines/laptop-intel");
  EXPECT_FALSE(reader.RenderedMemory().has_value()) << "nothing rendered before the first status";
  MEMORYSTATUS status{};
  reader.GlobalMemoryStatus(&status);
  const auto rendered = reader.RenderedMemory();
  ASSERT_TRUE(rendered.has_value());
  EXPECT_EQ(rendered->totalPhysical.value, 16'089'436 * kKiB);
  EXPECT_EQ(rendered->totalPhysical.origin, "/proc/meminfo (MemTotal, MemAvailable)");
  EXPECT_EQ(rendered->load.value, status.dwMemoryLoad);
}

// The memory status's fields as the system service renders their origins:
// a figure above 4 GiB that the 32-bit field shows as 0xFFFFFFFF says so,
// while one of exactly 0xFFFFFFFF bytes (an address-space limit of 4 GiB
// less one byte) reads the same and is no overflow.
TEST(MemoryStatusOrigins, OnlyAFigureClampedTo32BitsCarriesTheOverflowNote) {
  const velmar::testing::TemporaryTree tree;
  ASSERT_TRUE(tree.ok());
  std::filesystem::copy(std::string(VELMAR_FIXTURES) + "/machines/laptop-intel", tree.Root(),
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks);
  tree.Write("/proc/self/limits",
             "Limit                     Soft Limit           Hard Limit           Units     \n"
             "Max address space         4294967295           4294967295           bytes     \n");
  SystemReader reader(SourceRoot(tree.Root()), [] {
    DirectFacts facts;
    facts.pageSize = 4096;
    return facts;
  });
  MEMORYSTATUS status{};
  reader.GlobalMemoryStatus(&status);
  AnswerOrigins answers;
  reader.Answers().AddTo(answers);
  const auto origin = [&](const char* field) {
    const auto found = answers.find(platform::answers::AnswerPlace(platform::answers::kGlobalMemoryStatus, field));
    return found != answers.end() ? found->second : AnswerOrigin{AnswerKind::kMissing, "not rendered"};
  };
  constexpr std::string_view kNote = "above 4 GiB, it reads 0xFFFFFFFF";

  EXPECT_EQ(status.dwTotalPhys, 0xFFFF'FFFFu) << "16 GB of memory";
  EXPECT_EQ(origin(platform::answers::kTotalPhys).kind, AnswerKind::kSource);
  EXPECT_NE(origin(platform::answers::kTotalPhys).text.find(kNote), std::string::npos)
      << origin(platform::answers::kTotalPhys).text;

  EXPECT_EQ(status.dwTotalVirtual, 0xFFFF'FFFFu) << "the address-space limit itself";
  EXPECT_EQ(origin(platform::answers::kTotalVirtual).kind, AnswerKind::kSource);
  EXPECT_EQ(origin(platform::answers::kTotalVirtual).text.find(kNote), std::string::npos)
      << origin(platform::answers::kTotalVirtual).text;

  EXPECT_LT(status.dwAvailVirtual, 0xFFFF'FFFFu) << "the limit less what the process has mapped";
  EXPECT_EQ(origin(platform::answers::kAvailVirtual).text.find(kNote), std::string::npos);
  EXPECT_EQ(origin(platform::answers::kMemoryLoad).text, "/proc/meminfo (MemTotal, MemAvailable)");
}
