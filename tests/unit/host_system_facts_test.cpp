// The facts the system service renders its answers from, kept for the
// report of sources: each tells its source below the service's own root, or
// why there is none there, whatever this machine has.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/answer_places.h"
#include "platform/host/system/system_reader.h"

namespace {

using namespace platform;
using namespace platform::host;

SystemReader ReaderOf(const std::string& tree, std::string release) {
  return SystemReader(SourceRoot(std::string(VELMAR_FIXTURES) + "/" + tree), [release] {
    DirectFacts facts;
    facts.pageSize = 4096;
    facts.release = release;
    return facts;
  });
}

TEST(SystemFacts, EachAnswerKeepsTheFactsItWasRenderedFromBelowItsRoot) {
  struct Case {
    const char* tree;
    const char* release;
    bool versionKnown;
    const char* versionOrigin;
    const char* lowestOrigin;
    DWORD lowest;  // the lowest address the answer gives
  };
  const Case cases[] = {
      {"machines/laptop-intel", "6.1.0-18-amd64", true, "uname: the kernel release 6.1.0-18-amd64",
       "/proc/sys/vm/mmap_min_addr", 65536},
      // This machine has the file; the tree does not, and that is what counts.
      {"cpufreq/no-sysfs", "", false, "uname gives no kernel release", "/proc/sys/vm/mmap_min_addr is missing", 0},
      {"cpufreq/no-sysfs", "linux", false, "the kernel release \"linux\" has no version numbers",
       "/proc/sys/vm/mmap_min_addr is missing", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tree);
    SystemReader reader = ReaderOf(c.tree, c.release);
    const auto rendered = [&](const char* call, const char* field) {
      AnswerOrigins answers;
      reader.Answers().AddTo(answers);
      const auto found = answers.find(answers::AnswerPlace(call, field));
      return found != answers.end() ? std::optional<AnswerOrigin>(found->second) : std::nullopt;
    };
    EXPECT_FALSE(rendered(answers::kGetVersionEx, answers::kMajorVersion)) << "nothing is rendered before it is asked";
    EXPECT_FALSE(rendered(answers::kGetSystemInfo, answers::kMinimumApplicationAddress));

    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof version;
    ASSERT_EQ(reader.GetVersionExA(&version), 1);
    SYSTEM_INFO info{};
    reader.GetSystemInfo(&info);
    const auto major = rendered(answers::kGetVersionEx, answers::kMajorVersion);
    ASSERT_TRUE(major.has_value());
    EXPECT_EQ(major->kind, c.versionKnown ? AnswerKind::kSource : AnswerKind::kMissing);
    EXPECT_EQ(major->text, c.versionOrigin);
    const auto lowest = rendered(answers::kGetSystemInfo, answers::kMinimumApplicationAddress);
    ASSERT_TRUE(lowest.has_value());
    EXPECT_EQ(lowest->text, c.lowestOrigin);
    EXPECT_EQ(info.lpMinimumApplicationAddress, c.lowest);
  }
}

}  // namespace
