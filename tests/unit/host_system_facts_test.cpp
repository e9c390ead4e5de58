// The facts the system service renders its answers from, kept for the
// report of sources: each tells its source below the service's own root, or
// why there is none there, whatever this machine has.
#include <gtest/gtest.h>

#include <string>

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
  };
  const Case cases[] = {
      {"machines/laptop-intel", "6.1.0-18-amd64", true, "uname: the kernel release 6.1.0-18-amd64",
       "/proc/sys/vm/mmap_min_addr"},
      // This machine has the file; the tree does not, and that is what counts.
      {"cpufreq/no-sysfs", "", false, "uname gives no kernel release", "/proc/sys/vm/mmap_min_addr is missing"},
      {"cpufreq/no-sysfs", "linux", false, "the kernel release \"linux\" has no version numbers",
       "/proc/sys/vm/mmap_min_addr is missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tree);
    SystemReader reader = ReaderOf(c.tree, c.release);
    RenderedFacts before;
    reader.AddRenderedTo(before);
    EXPECT_FALSE(before.kernelVersion.has_value()) << "nothing is rendered before it is asked";
    EXPECT_FALSE(before.lowestAddress.has_value());

    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof version;
    ASSERT_EQ(reader.GetVersionExA(&version), 1);
    SYSTEM_INFO info{};
    reader.GetSystemInfo(&info);
    RenderedFacts facts;
    reader.AddRenderedTo(facts);
    ASSERT_TRUE(facts.kernelVersion.has_value());
    EXPECT_EQ(facts.kernelVersion->Known(), c.versionKnown);
    EXPECT_EQ(facts.kernelVersion->origin, c.versionOrigin);
    ASSERT_TRUE(facts.lowestAddress.has_value());
    EXPECT_EQ(facts.lowestAddress->origin, c.lowestOrigin);
    EXPECT_EQ(facts.lowestAddress->value.value_or(0), info.lpMinimumApplicationAddress);
  }
}

}  // namespace
