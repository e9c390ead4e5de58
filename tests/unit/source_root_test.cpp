// Why a file of the machine gave nothing, as the report of sources says it,
// and a read that fails keeping its cause.
#include "platform/host/facts/source_root.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/unit/temporary_tree.h"

namespace {

using platform::host::SourceRoot;

TEST(SourceRoot, SaysWhyAFileGaveNothing) {
  const velmar::testing::TemporaryTree tree;
  tree.Folder("/sys/class/dmi/id");
  tree.Write("/etc/timezone", "Europe/Berlin\n");
  ASSERT_EQ(::symlink("/nowhere/at/all", (tree.Root() + "/etc/localtime").c_str()), 0);
  ASSERT_EQ(::mkfifo((tree.Root() + "/etc/pipe").c_str(), 0600), 0);
  const SourceRoot root(tree.Root());
  struct Case {
    const char* path;
    std::string why;
  };
  const Case cases[] = {
      {"/sys/class/dmi/id/bios_date", "/sys/class/dmi/id/bios_date is missing"},
      {"/proc/meminfo", "/proc/meminfo is missing"},
      {"/etc/localtime", "/etc/localtime is a link that leads nowhere"},
      {"/etc/pipe", "/etc/pipe is not a regular file"},
      {"/etc/timezone", "/etc/timezone does not hold what it should"},
  };
  for (const Case& c : cases) EXPECT_EQ(root.WhyUnread(c.path), c.why) << c.path;
}

TEST(SourceRoot, AReadThatFailsKeepsItsCause) {
  // The process's own memory at address 0, which is never mapped: the file
  // opens, and its read fails.
  const SourceRoot machine;
  EXPECT_EQ(machine.ReadFile("/proc/self/mem"), std::nullopt);
  EXPECT_EQ(machine.WhyUnread("/proc/self/mem"), "reading /proc/self/mem failed: Input/output error");
  // Kept in this machine's log, for the report's failures.
  EXPECT_EQ(platform::host::ThisMachineFailures().LastOf("read /proc/self/mem"), "Input/output error");
  // A tree has a log of its own, which its copies share.
  const SourceRoot tree("/");
  EXPECT_EQ(&tree.Failures(), &machine.Failures());
  const SourceRoot recorded(std::string(VELMAR_FIXTURES) + "/machines/laptop-intel");
  EXPECT_NE(&recorded.Failures(), &machine.Failures());
  const SourceRoot copy = recorded;
  EXPECT_EQ(&copy.Failures(), &recorded.Failures());
}

}  // namespace
