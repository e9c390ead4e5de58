// The report of sources on this machine: every property once, in published
// order, with where its value came from or why it is empty, agreeing with
// what the machine's files hold and with the plain report's values.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "sysinfo/property_table.h"
#include "tests/host/shell.h"

namespace {

// One property of the report with its explanation. "  missing: no server" under "prnName: " gives
// the name prnName, an empty value, the kind "missing" and the detail "no server".
struct SourceLine {
  std::string name;
  std::string value;
  std::string kind;
  std::string detail;
};

// The report's pairs of lines: "name: value", then "  kind: detail".
std::vector<SourceLine> ParseSources(const std::string& text) {
  std::vector<SourceLine> lines;
  std::istringstream in(text);
  std::string line;
  // The first empty line ends the list, so whatever the tool prints after it is not parsed as
  // properties.
  while (std::getline(in, line) && !line.empty()) {
    SourceLine source;
    const std::size_t colon = line.find(':');
    source.name = line.substr(0, colon);
    // For "Name:" the colon is at 4 and the size is 5, so 6 <= 5 fails and the value is empty;
    // "Name: " passes with 6 <= 6 and substr yields an empty text too.
    source.value = colon + 2 <= line.size() ? line.substr(colon + 2) : "";
    std::string explanation;
    // A property without an indented second line ends the parsing and is left out, which the
    // listing test then notices as a wrong count.
    if (!std::getline(in, explanation) || !explanation.starts_with("  ")) break;
    // The search starts behind the indent and takes the first ": ", so a detail may hold further
    // colons: "  missing: DISPLAY is not set: no X server to ask" splits after "missing".
    const std::size_t kindEnd = explanation.find(": ", 2);
    source.kind = explanation.substr(2, kindEnd - 2);
    source.detail = kindEnd == std::string::npos ? "" : explanation.substr(kindEnd + 2);
    lines.push_back(source);
  }
  return lines;
}

// The complete set of accepted kinds, compared as exact text; a new or reworded kind in the report
// has to be entered here.
const std::set<std::string> kKinds = {"source",   "missing",  "no Linux counterpart", "the platform's contract",
                                      "measured", "the component's own"};

// Runs the tool once with --sources and shares the parsed lines among its tests, which only read
// them.
class SourcesReport : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    text_ = velmar::testing::Shell(std::string(VELMAR_REPORT_TOOL) + " --sources");
    sources_ = ParseSources(text_);
  }
  // The pointer leads into the shared list and stays valid because that list is not changed after
  // the set-up; null means the report lacks the name, so callers check before using it.
  static const SourceLine* Find(const std::string& name) {
    for (const auto& source : sources_)
      if (source.name == name) return &source;
    return nullptr;
  }
  static inline std::string text_;
  static inline std::vector<SourceLine> sources_;
};

TEST_F(SourcesReport, ListsEveryPropertyOnceInPublishedOrderWithAKindAndADetail) {
  const auto published = sysinfo::PublishedProperties();
  // Equal counts make the index valid for both lists, and together with the names matching
  // position by position they rule out a repeated, lost or misplaced property.
  ASSERT_EQ(sources_.size(), published.size()) << text_;
  for (std::size_t i = 0; i < published.size(); ++i) {
    EXPECT_EQ(sources_[i].name, published[i].name);
    EXPECT_EQ(kKinds.count(sources_[i].kind), 1u) << sources_[i].name << ": " << sources_[i].kind;
    EXPECT_FALSE(sources_[i].detail.empty()) << sources_[i].name;
    // An empty text never claims to have come from a source.
    if (sources_[i].value.empty() && sources_[i].name != "Name") {
      EXPECT_NE(sources_[i].kind, "source") << sources_[i].name << ": " << sources_[i].detail;
    }
  }
}

TEST_F(SourcesReport, ValuesAreThoseOfThePlainReport) {
  // This is a second run of the tool, so figures that can change between two runs are left out of
  // the comparison below.
  const auto plain = velmar::testing::ReportLines(velmar::testing::Shell(VELMAR_REPORT_TOOL));
  // Measured at each read or from the clock at the snapshot.
  const std::set<std::string> measured = {"cpuSpeed", "cmpIPAddress", "cmpLastBoot", "cmpBootTime",
                                          "memMemUsage", "memFreePhys", "memFreePageFile", "memFreeVirtual",
                                          "dskFreeSpace"};
  for (const auto& source : sources_) {
    if (measured.count(source.name) != 0) continue;
    // ReportLines keeps a "name:" line as an empty value, so empty properties agree, while one
    // absent from the plain report shows up as "<missing>".
    EXPECT_EQ(source.value, plain.count(source.name) ? plain.at(source.name) : "<missing>") << source.name;
  }
}

TEST_F(SourcesReport, TheBiosDateIsFromTheFirmwareTableOrNamesTheMissingFile) {
  const SourceLine* date = Find("biosDate");
  ASSERT_NE(date, nullptr);
  std::ifstream file("/sys/class/dmi/id/bios_date");
  std::string dmi;
  std::getline(file, dmi);
  // An unreadable file leaves the text empty, which does not match, so it takes the same branch as
  // a file whose content is no date such as 01/31/2020.
  if (std::regex_match(dmi, std::regex("[0-9]{2}/[0-9]{2}/[0-9]{4}"))) {
    EXPECT_EQ(date->kind, "source");
    EXPECT_NE(date->detail.find("/sys/class/dmi/id/bios_date"), std::string::npos) << date->detail;
  } else {
    EXPECT_EQ(date->kind, "missing");
    EXPECT_NE(date->detail.find("/sys/class/dmi/id/bios_date"), std::string::npos) << date->detail;
  }
  // Whatever the machine: no Linux counterpart, with the reason.
  const SourceLine* video = Find("biosVideoVersion");
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(video->kind, "no Linux counterpart");
  EXPECT_NE(video->detail.find("VideoBiosVersion"), std::string::npos) << video->detail;
}

TEST(SourcesReportRun, WithoutADisplayTheScreenSaysWhy) {
  // The variable is removed for the tool alone, so the outcome does not depend on whether the
  // tests run inside a desktop session.
  const auto sources = ParseSources(velmar::testing::Shell("env -u DISPLAY " + std::string(VELMAR_REPORT_TOOL) +
                                                           " --sources"));
  // Without this flag a report that is empty or lacks the property would pass, since the loop
  // would check nothing.
  bool seen = false;
  for (const auto& source : sources) {
    if (source.name != "vidHorzRes") continue;
    seen = true;
    EXPECT_EQ(source.value, "0");
    EXPECT_EQ(source.kind, "missing");
    EXPECT_EQ(source.detail, "DISPLAY is not set: no X server to ask");
  }
  EXPECT_TRUE(seen);
}

TEST(SourcesReportRun, APrinterServerThatIsNotThereIsNamed) {
  // A socket path in a folder of this test's own, where no server listens.
  char folder[] = "/tmp/velmar-sources-XXXXXX";
  // mkdtemp makes a new, empty folder and writes its name over the X's, so no socket can be
  // waiting at the path built from it.
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string socket = std::string(folder) + "/cups.sock";
  const auto sources = ParseSources(velmar::testing::Shell("CUPS_SERVER='" + socket + "' " +
                                                           std::string(VELMAR_REPORT_TOOL) + " --sources"));
  ::rmdir(folder);
  bool seen = false;
  for (const auto& source : sources) {
    if (source.name != "prnName") continue;
    seen = true;
    EXPECT_EQ(source.kind, "missing");
    EXPECT_EQ(source.detail, "no CUPS server answers on " + socket);
  }
  EXPECT_TRUE(seen);
}

TEST(SourcesReportRun, JsonHoldsEveryPropertyWithItsKindAndTheFailures) {
  const std::string json = velmar::testing::Shell(std::string(VELMAR_REPORT_TOOL) + " --sources --json");
  // The output is checked as text, spaces and line ends included, so a change of layout alone also
  // fails this test.
  ASSERT_TRUE(json.starts_with("{\n  \"properties\": {")) << json;
  EXPECT_NE(json.find("\n  \"failures\": ["), std::string::npos);
  for (const auto& property : sysinfo::PublishedProperties()) {
    // Only the opening of each entry is compared, for example "biosDate": {"value": , because the
    // values differ from machine to machine.
    const std::string entry = "\"" + std::string(property.name) + "\": {\"value\": ";
    EXPECT_NE(json.find(entry), std::string::npos) << property.name;
  }
  EXPECT_NE(json.find("\"biosExtendedInfo\": {\"value\": \"\", \"kind\": \"the platform's contract\""),
            std::string::npos);
}

TEST(SourcesReportRun, SourcesAndMetricsExcludeEachOther) {
  // The tool's own output is discarded, and the shell prints its exit status instead, as Shell
  // does not hand a status back. The line end is echo's.
  const std::string status =
      velmar::testing::Shell(std::string(VELMAR_REPORT_TOOL) + " --sources --prometheus >/dev/null 2>&1; echo $?");
  EXPECT_EQ(status, "2\n");
}

}  // namespace
