// The resident metrics: one component, and at every interval the figures
// that change read afresh and the file replaced.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/unit/snapshot_fixture.h"
#include "tests/unit/temporary_tree.h"
#include "tools/resident_metrics.h"

namespace {

using velmar::testing::SnapshotTest;
using velmar::testing::TemporaryTree;

std::string Content(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// The value of the sample whose line starts with `start`; empty without one.
std::string Sample(const std::string& text, const std::string& start) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(start, 0) == 0) return line.substr(line.rfind(' ') + 1);
  return "";
}

class ResidentMetricsTest : public SnapshotTest {
 protected:
  ResidentMetricsTest() {
    platform::fake::FakeDrive disk;
    disk.totalClusters = 1000;
    disk.freeClusters = 600;
    machine.drives.drives['C'] = disk;
  }
};

TEST_F(ResidentMetricsTest, EachWriteReadsTheDrivesSpaceAfreshFromTheOneComponent) {
  TemporaryTree folder;
  ASSERT_TRUE(folder.ok());
  report::ResidentSettings settings;
  settings.output = folder.Root() + "/velmar.prom";
  settings.everySeconds = 1;
  settings.writes = 1;
  sysinfo::TBriselSysInfo& component = Component();
  ASSERT_EQ(report::WriteMetricsEvery(component, settings), 0);
  const std::string drive = "velmar_drive_free_bytes{drive=\"C\"";
  EXPECT_EQ(Sample(Content(settings.output), drive), std::to_string(600 * 8 * 512));

  // Files written and removed since: the next write shows the space now.
  machine.drives.drives['C'].freeClusters = 150;
  settings.format = report::MetricsFormat::kOpenMetrics;
  ASSERT_EQ(report::WriteMetricsEvery(component, settings), 0);
  const std::string second = Content(settings.output);
  EXPECT_EQ(Sample(second, drive), std::to_string(150 * 8 * 512));
  EXPECT_TRUE(second.ends_with("# EOF\n"));
}

}  // namespace
