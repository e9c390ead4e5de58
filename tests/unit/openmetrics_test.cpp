// The report as metrics in Prometheus' text format and in OpenMetrics, and
// the atomic write of a metrics file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/unit/memory_facts_sample.h"
#include "tests/unit/snapshot_fixture.h"
#include "tests/unit/temporary_tree.h"
#include "tools/openmetrics.h"

namespace {

using report::Privacy;
using velmar::testing::SnapshotTest;
using velmar::testing::TemporaryTree;

// Checks the Prometheus text made from a scripted machine and hand-made facts, and the writing of
// such text to disk. The first two tests take helpers alone: the escaping of label values and the
// reading of duration texts. The OpenMetricsTest cases build whole reports from the component and
// a MachineFacts and pass them through Parse, which fails the test on a malformed line and returns
// families and samples to compare. The last tests write files in temporary folders and look at
// content, mode, links and what is left behind.
TEST(LabelValue, EscapesWhatTheFormatRequiresAndKeepsEveryByteAsUtf8) {
  // The byte 0xE9 alone is no UTF-8 and becomes U+00E9, written C3 A9. The same goes for sequences
  // that only look right: C0 80 is overlong, ED A0 80 is a surrogate and E2 82 is cut short, so
  // each of their bytes is converted by itself. Escaping applies as well: the case that starts
  // with 0x80 has its backslash and quote escaped after the converted byte.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"plain text", "plain text"},
      {"say \"hi\"", R"(say \"hi\")"},
      {"C:\\WINDOWS\\", R"(C:\\WINDOWS\\)"},
      {"two\nlines\n", R"(two\nlines\n)"},
      {"tab\tand\rreturn", "tab\tand\rreturn"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
      // Bytes that are not UTF-8: each one the UTF-8 of its Latin-1 character.
      {"caf\xe9", "caf\xc3\xa9"},
      {"\xc3", "\xc3\x83"},
      {"\xff\xfe", "\xc3\xbf\xc3\xbe"},
      {"\xc0\x80", "\xc3\x80\xc2\x80"},
      {"\xed\xa0\x80", "\xc3\xad\xc2\xa0\xc2\x80"},
      {"\xe2\x82", "\xc3\xa2\xc2\x82"},
      {"\x80\\\"", "\xc2\x80\\\\\\\""},
  };
  for (const auto& [text, escaped] : cases) EXPECT_EQ(report::LabelValue(text), escaped) << text;
}

// The metric families of an exposition: each family's TYPE, and its samples
// as "name{labels}" to value text. Fails the test where a line breaks the
// format's rules that this output keeps to: HELP then TYPE before the
// samples, every family and every series once, names and label names of the allowed
// characters, valid UTF-8.
struct Exposition {
  std::map<std::string, std::string> types;
  // Values stay text, so large byte counts are compared digit by digit and not through a rounded
  // double.
  std::map<std::string, std::string> samples;
};

Exposition Parse(const std::string& text) {
  Exposition exposition;
  const std::regex help(R"(# HELP ([a-zA-Z_:][a-zA-Z0-9_:]*) \S.*)");
  const std::regex type(R"(# TYPE ([a-zA-Z_:][a-zA-Z0-9_:]*) (gauge|counter))");
  const std::regex sample(
      R"(([a-zA-Z_:][a-zA-Z0-9_:]*)(\{([a-zA-Z_][a-zA-Z0-9_]*="([^"\\\n]|\\[\\"n])*",?)*\})? (\S+))");
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = report::Utf8SequenceLength(text, i);
    if (length == 0) {
      ADD_FAILURE() << "not UTF-8 at byte " << i;
      break;
    }
    i += length;
  }
  std::istringstream lines(text);
  std::string family, line, helped;
  std::smatch match;
  while (std::getline(lines, line)) {
    if (std::regex_match(line, match, help)) {
      EXPECT_EQ(exposition.types.count(match[1]), 0u) << "family twice: " << line;
      helped = match[1];
    } else if (std::regex_match(line, match, type)) {
      EXPECT_EQ(match[1], helped) << "TYPE without HELP: " << line;
      family = match[1];
      exposition.types[family] = match[2];
    } else if (std::regex_match(line, match, sample)) {
      EXPECT_EQ(match[1], family) << "sample outside its family: " << line;
      const std::string series = line.substr(0, line.rfind(' '));
      EXPECT_EQ(exposition.samples.count(series), 0u) << "series twice: " << line;
      exposition.samples[series] = match[5];
    } else {
      ADD_FAILURE() << "not a line of the format: " << line;
    }
  }
  return exposition;
}

// Hand-made facts for three processors: the first with every figure, the
// second its sibling on the same core, showing the same core and package
// counts, the third with the core clock alone.
report::MachineFacts ThreeProcessors() {
  report::MachineFacts facts;
  facts.counterRateHz = 2'445'499'340.0;
  facts.counterConstantRate = true;
  report::ProcessorClockFacts first;
  first.cpu = 0;
  first.coreClockMHz = 3'123.5;
  first.kernelCurrentKHz = 2'800'000;
  first.kernelMinimumKHz = 400'000;
  first.kernelMaximumKHz = 4'700'000;
  first.kernelBaseKHz = 2'900'000;
  first.hardwareMinimumKHz = 400'000;
  first.hardwareMaximumKHz = 4'900'000;
  first.governor = "powersave";
  first.kernelDriver = "intel_pstate";
  first.coreThrottleEvents = 7;
  first.packageThrottleEvents = 12;
  first.packageId = 0;
  first.coreId = 0;
  report::ProcessorClockFacts sibling = first;
  sibling.cpu = 1;
  report::ProcessorClockFacts third;
  third.cpu = 3;
  third.coreClockMHz = 800.25;
  facts.processors = {first, sibling, third};
  facts.bootTimeSeconds = 1'767'261'600;
  facts.readingTimeSeconds = 1'767'300'000.25;
  facts.memory = velmar::testing::KnownMemory(25'231'433'728, 18'000'000'001, 26'305'175'552, 19'073'741'825,
                                              140'737'488'224'256, 140'737'000'000'000);
  return facts;
}

// A workstation whose names hold everything the format must escape, control
// characters it lets through as they are, and bytes that are not UTF-8.
class OpenMetricsTest : public SnapshotTest {
 protected:
  std::string Prometheus(const report::MachineFacts& facts, Privacy privacy = Privacy::kShowAll) {
    return report::MetricsReport(Component(), facts, report::MetricsFormat::kPrometheusText, privacy);
  }
  std::string OpenMetrics(const report::MachineFacts& facts, Privacy privacy = Privacy::kShowAll) {
    return report::MetricsReport(Component(), facts, report::MetricsFormat::kOpenMetrics, privacy);
  }

  OpenMetricsTest() {
    machine.system.platformId = platform::VER_PLATFORM_WIN32_NT;
    platform::fake::FakeDrive disk;
    disk.totalClusters = 1000;
    disk.freeClusters = 10;
    machine.drives.drives['C'] = disk;
    // The network card's text is made to break out of its label: written unescaped, its quote,
    // line break and brace would end the sample and start a family named x. It also contains the
    // computer name, so private output has to find that name inside a longer text. The \x escapes
    // stand for single bytes, among them lone 0xE9, 0xFF and 0xFE that are not UTF-8.
    Registry(R"reg(
      [SYSTEM\CurrentControlSet\Control\ComputerName\ActiveComputerName]
      "ComputerName"="HOST-\"Q\"\\"
      [SOFTWARE\Microsoft\Windows NT\CurrentVersion]
      "CurrentType"="Debian \"bookworm\"\x0Aup=1\\n \xE9t\xE9 \xC3\xA9\x09\x0D\x01."
      [SOFTWARE\Microsoft\Windows NT\CurrentVersion\NetworkCards\1]
      "Description"="Card of HOST-\"Q\"\\ at \xFF\xFE\x0A} 1\x0A# TYPE x counter"
    )reg");
  }
};

// Confirms that the component really returns these bytes. If the script were read differently, the
// escaping tests below could pass without meeting the hard characters.
TEST_F(OpenMetricsTest, ScriptedMachineIsAsIntended) {
  EXPECT_EQ(Text("cmpName"), "HOST-\"Q\"\\");
  EXPECT_EQ(Text("osVersionName"), "Debian \"bookworm\"\nup=1\\n \xE9t\xE9 \xC3\xA9\t\r\x01.");
  EXPECT_EQ(Text("netAdapter"), "Card of HOST-\"Q\"\\ at \xFF\xFE\n} 1\n# TYPE x counter");
}

TEST_F(OpenMetricsTest, HostileLabelsStayInsideTheirQuotes) {
  const Exposition metrics = Parse(Prometheus(ThreeProcessors()));
  const std::string info =
      R"(velmar_machine_info{hostname="HOST-\"Q\"\\",os="Debian \"bookworm\"\nup=1\\n )"
      "\xC3\xA9t\xC3\xA9 \xC3\xA9\t\r\x01."
      R"(",os_version=")" +
      Text("osMajorVersion") + "." + Text("osMinorVersion") + "." + Text("osBuildNumber") +
      R"(",cpu_vendor=")" + Text("cpuVendor") + R"(",cpu_identifier=")" + Text("cpuVendorID") +
      R"(",video_adapter="",sound_adapter="",network_adapter="Card of HOST-\"Q\"\\ at )"
      "\xC3\xBF\xC3\xBE"
      R"(\n} 1\n# TYPE x counter"})";
  ASSERT_EQ(metrics.samples.count(info), 1u) << info << "\n" << Prometheus(ThreeProcessors());
  EXPECT_EQ(metrics.samples.at(info), "1");
  EXPECT_EQ(metrics.types.count("x"), 0u);
}

TEST_F(OpenMetricsTest, FiguresInBaseUnitsAndFull64BitBytes) {
  const Exposition metrics = Parse(Prometheus(ThreeProcessors()));
  const std::map<std::string, std::string> expected = {
      {"velmar_tsc_rate_hertz", "2445499340"},
      {"velmar_tsc_constant_rate", "1"},
      {R"(velmar_cpu_core_clock_hertz{cpu="0"})", "3123500000"},
      {R"(velmar_cpu_core_clock_hertz{cpu="3"})", "800250000"},
      {R"(velmar_cpu_core_clock_hertz{cpu="1"})", "3123500000"},
      {R"(velmar_cpu_scaling_frequency_hertz{cpu="0"})", "2800000000"},
      {R"(velmar_cpu_scaling_frequency_min_hertz{cpu="0"})", "400000000"},
      {R"(velmar_cpu_scaling_frequency_max_hertz{cpu="0"})", "4700000000"},
      {R"(velmar_cpu_frequency_min_hertz{cpu="0"})", "400000000"},
      {R"(velmar_cpu_frequency_max_hertz{cpu="0"})", "4900000000"},
      {R"(velmar_cpu_base_frequency_hertz{cpu="0"})", "2900000000"},
      {R"(velmar_cpu_scaling_info{cpu="0",driver="intel_pstate",governor="powersave"})", "1"},
      // Once for the core and once for the package, not once per processor.
      {R"(velmar_cpu_core_throttles_total{core="0",package="0"})", "7"},
      {R"(velmar_cpu_package_throttles_total{package="0"})", "12"},
      {"velmar_boot_time_seconds", "1767261600"},
      {"velmar_reading_time_seconds", "1767300000.25"},
      {"velmar_memory_physical_total_bytes", "25231433728"},
      {"velmar_memory_physical_available_bytes", "18000000001"},
      {"velmar_memory_page_file_total_bytes", "26305175552"},
      {"velmar_memory_page_file_available_bytes", "19073741825"},
      {R"(velmar_drive_size_bytes{drive="C",filesystem=")" + Text("dskFileSystem") + "\"}",
       Text("dskTotalSpace")},
      {R"(velmar_drive_free_bytes{drive="C",filesystem=")" + Text("dskFileSystem") + "\"}",
       Text("dskFreeSpace")},
  };
  for (const auto& [sample, value] : expected) {
    ASSERT_EQ(metrics.samples.count(sample), 1u) << sample;
    EXPECT_EQ(metrics.samples.at(sample), value) << sample;
  }
  // Each throttle count once; the process's address space is no machine
  // figure.
  for (const auto& [sample, value] : metrics.samples) {
    if (sample.find("throttles") != std::string::npos) {
      EXPECT_TRUE(expected.count(sample)) << "counted again: " << sample;
    }
    EXPECT_EQ(sample.find("virtual"), std::string::npos) << sample;
  }
  // Throttle counts only exist as counters; the rest are gauges.
  for (const auto& [family, type] : metrics.types)
    EXPECT_EQ(type, family.ends_with("_total") ? "counter" : "gauge") << family;
  // The second processor has no kernel figures: none is made up for it.
  for (const auto& [sample, value] : metrics.samples)
    if (sample.find(R"(cpu="3")") != std::string::npos) {
      EXPECT_TRUE(sample.starts_with("velmar_cpu_core_clock_hertz")) << sample;
    }
}

TEST_F(OpenMetricsTest, MissingFiguresLeaveTheirFamiliesOut) {
  const std::string text = Prometheus(report::MachineFacts{});
  const Exposition metrics = Parse(text);
  for (const auto& [family, type] : metrics.types) {
    EXPECT_TRUE(family == "velmar_machine_info" || family.starts_with("velmar_drive_")) << family;
  }
  EXPECT_EQ(text.find("velmar_cpu_"), std::string::npos);
  EXPECT_EQ(text.find("velmar_memory_"), std::string::npos);
  EXPECT_EQ(text.find("velmar_tsc_"), std::string::npos);
}

TEST_F(OpenMetricsTest, AMemoryFigureWithoutASourceLeavesOnlyItsFamilyOut) {
  report::MachineFacts facts;
  facts.memory = velmar::testing::KnownMemory(1, 2, 3, 4, 5, 6);
  facts.memory->availablePageFile = platform::host::Fact<std::uint64_t>::Missing("/proc/meminfo is missing");
  const std::string text = Prometheus(facts);
  Parse(text);
  EXPECT_NE(text.find("\nvelmar_memory_page_file_total_bytes 3\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("velmar_memory_page_file_available_bytes"), std::string::npos);
}

TEST_F(OpenMetricsTest, NonFiniteFiguresAreLeftOut) {
  report::MachineFacts facts;
  facts.counterRateHz = std::numeric_limits<double>::quiet_NaN();
  report::ProcessorClockFacts processor;
  processor.coreClockMHz = std::numeric_limits<double>::infinity();
  facts.processors = {processor};
  const std::string text = Prometheus(facts);
  Parse(text);
  EXPECT_EQ(text.find("velmar_tsc_rate_hertz"), std::string::npos);
  EXPECT_EQ(text.find("velmar_cpu_core_clock_hertz"), std::string::npos);
}

TEST_F(OpenMetricsTest, PrivateMetricsHideWhatThePrivateReportHides) {
  const std::string text = Prometheus(ThreeProcessors(), Privacy::kHideIdentifying);
  const Exposition metrics = Parse(text);
  EXPECT_EQ(text.find("HOST-"), std::string::npos) << text;
  EXPECT_NE(text.find(R"(hostname="<private>")"), std::string::npos) << text;
  EXPECT_NE(text.find(R"(network_adapter="Card of <private> at )"), std::string::npos) << text;
  // The figures are the same as in the full output.
  const Exposition full = Parse(Prometheus(ThreeProcessors()));
  EXPECT_EQ(metrics.types, full.types);
}

// The lines of a text that are samples, not descriptors.
std::vector<std::string> SampleLines(const std::string& text) {
  std::vector<std::string> samples;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (!line.starts_with("#")) samples.push_back(line);
  return samples;
}

TEST_F(OpenMetricsTest, OpenMetricsNamesFamiliesAsTheFormatDoesAndEndsWithEof) {
  const std::string text = OpenMetrics(ThreeProcessors());
  ASSERT_TRUE(text.ends_with("\n# EOF\n")) << text;
  EXPECT_EQ(text.find("# EOF"), text.size() - 6) << "one end only";
  // The samples are those of the text format, name for name.
  EXPECT_EQ(SampleLines(text), SampleLines(Prometheus(ThreeProcessors())));

  const std::regex descriptor(R"(# (HELP|TYPE|UNIT) ([a-zA-Z_:][a-zA-Z0-9_:]*) (.*))");
  std::map<std::string, std::string> types, units;
  std::set<std::string> helped;
  std::istringstream lines(text);
  std::smatch match;
  for (std::string line; std::getline(lines, line);) {
    if (line == "# EOF" || !line.starts_with("#")) continue;
    ASSERT_TRUE(std::regex_match(line, match, descriptor)) << line;
    if (match[1] == "HELP") helped.insert(match[2]);
    if (match[1] == "TYPE") types[match[2]] = match[3];
    if (match[1] == "UNIT") units[match[2]] = match[3];
  }
  EXPECT_EQ(types.at("velmar_cpu_core_throttles"), "counter");
  EXPECT_EQ(types.at("velmar_cpu_package_throttles"), "counter");
  EXPECT_EQ(types.at("velmar_machine"), "info");
  EXPECT_EQ(types.at("velmar_cpu_scaling"), "info");
  EXPECT_EQ(types.at("velmar_cpu_core_clock_hertz"), "gauge");
  for (const auto& [family, type] : types) {
    EXPECT_TRUE(helped.count(family)) << family;
    EXPECT_FALSE(family.ends_with("_total") || family.ends_with("_info")) << family;
    // A unit is the family name's last word; every base unit used is named.
    for (const char* unit : {"hertz", "bytes", "seconds"})
      if (family.ends_with(std::string("_") + unit)) {
        EXPECT_EQ(units[family], unit) << family;
      }
  }
  for (const auto& [family, unit] : units) EXPECT_TRUE(family.ends_with("_" + unit)) << family;
  EXPECT_NE(text.find("\nvelmar_cpu_core_throttles_total{core=\"0\",package=\"0\"} 7\n"), std::string::npos);
}

TEST_F(OpenMetricsTest, OpenMetricsWithoutFiguresIsStillWhole) {
  const std::string text = OpenMetrics(report::MachineFacts{});
  EXPECT_TRUE(text.ends_with("# EOF\n")) << text;
  EXPECT_EQ(text.find("velmar_cpu_"), std::string::npos);
}

// Reads in binary, so the bytes come back unchanged. A file that cannot be opened gives an empty
// text.
std::string Content(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// Writes the metrics of hostile machines into the folder that
// VELMAR_OPENMETRICS_SAMPLES names (an end-to-end test hands them to
// promtool), or into a temporary folder, and reads each back.
TEST_F(OpenMetricsTest, WritesSamplesForTheRealParser) {
  TemporaryTree temporary;
  const char* named = std::getenv("VELMAR_OPENMETRICS_SAMPLES");
  const std::string folder = named != nullptr ? named : temporary.Root();
  ASSERT_FALSE(folder.empty());
  const std::pair<const char*, std::string> samples[] = {
      {"hostile.prom", Prometheus(ThreeProcessors())},
      {"hostile-private.prom", Prometheus(ThreeProcessors(), Privacy::kHideIdentifying)},
      {"no-facts.prom", Prometheus(report::MachineFacts{})},
      {"hostile.om", OpenMetrics(ThreeProcessors())},
  };
  for (const auto& [name, text] : samples) {
    std::string error;
    ASSERT_TRUE(report::WriteFileAtomically(folder + "/" + name, text, error)) << error;
    EXPECT_EQ(Content(folder + "/" + name), text) << name;
  }
}

// The folder's entries, by name.
std::set<std::string> Entries(const std::string& folder) {
  // Lists one level only, so a folder counts as one name and its contents do not. The set makes
  // the unspecified order of the iterator irrelevant.
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}


TEST(WriteFileAtomically, ReplacesTheFileWithMode0644AndLeavesTheRestAlone) {
  TemporaryTree tree;
  ASSERT_TRUE(tree.ok());
  tree.Write("/velmar.prom", "old\n");
  tree.Write("/other.prom", "other\n");
  // The mask belongs to the whole process, so the old one is kept and put back. With 077 a file
  // created with 0644 would end up as 0600.
  const mode_t mask = ::umask(077);  // a strict mask must not make the file unreadable to the exporter
  std::string error;
  // The result is stored and asserted only after the mask is back, because a failing ASSERT
  // returns from the test at once.
  const bool written = report::WriteFileAtomically(tree.Root() + "/velmar.prom", "new\n", error);
  ::umask(mask);
  ASSERT_TRUE(written) << error;
  EXPECT_EQ(Content(tree.Root() + "/velmar.prom"), "new\n");
  EXPECT_EQ(Content(tree.Root() + "/other.prom"), "other\n");
  // Any temporary file left beside the target would be an extra name here.
  EXPECT_EQ(Entries(tree.Root()), (std::set<std::string>{"velmar.prom", "other.prom"}));
  struct stat status {};
  ASSERT_EQ(::stat((tree.Root() + "/velmar.prom").c_str(), &status), 0);
  // 07777 drops the file type bits and keeps the permissions with the set-id and sticky bits, so
  // none of those may be set either.
  EXPECT_EQ(status.st_mode & 07777, 0644u);
}

// Writing through the path would follow the link and change the file it points to. The link itself
// must be replaced by a regular file, with the old target untouched.
TEST(WriteFileAtomically, ReplacesASymbolicLinkRatherThanItsTarget) {
  TemporaryTree tree;
  ASSERT_TRUE(tree.ok());
  tree.Write("/elsewhere", "keep\n");
  std::filesystem::create_symlink(tree.Root() + "/elsewhere", tree.Root() + "/velmar.prom");
  std::string error;
  ASSERT_TRUE(report::WriteFileAtomically(tree.Root() + "/velmar.prom", "new\n", error)) << error;
  EXPECT_EQ(Content(tree.Root() + "/elsewhere"), "keep\n");
  EXPECT_FALSE(std::filesystem::is_symlink(tree.Root() + "/velmar.prom"));
  EXPECT_EQ(Content(tree.Root() + "/velmar.prom"), "new\n");
}

// Each failing write must return false, give a reason and leave the tree as it was. The cases
// share one tree, so anything a case leaves behind also shows in those after it.
TEST(WriteFileAtomically, FailureKeepsTheOldAndLeavesNoTemporaryFile) {
  TemporaryTree tree;
  ASSERT_TRUE(tree.ok());
  tree.Write("/taken/inside", "keep\n");  // a folder where the file should go
  tree.Write("/other.prom", "other\n");
  struct Case {
    const char* what;
    std::string path;
  };
  const Case cases[] = {
      {"target is a folder", tree.Root() + "/taken"},
      {"folder missing", tree.Root() + "/missing/velmar.prom"},
      {"no file name", tree.Root() + "/"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(report::WriteFileAtomically(c.path, "new\n", error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    // Compares the full list of names, so a leftover is found whatever it is called.
    EXPECT_EQ(Entries(tree.Root()), (std::set<std::string>{"taken", "other.prom"})) << c.what;
    EXPECT_EQ(Content(tree.Root() + "/taken/inside"), "keep\n") << c.what;
  }
}


// A write that fails part-way: the process may write files of 64 KiB at
// most (a full disk fails the same way, after some of the text is written),
// and the text is 256 KiB. The old file stays whole, no temporary file is
// left, and the failure is said. Run in a child, whose limit ends with it.
TEST(WriteFileAtomically, AWriteThatFailsPartWayKeepsTheOldAndLeavesNoTemporaryFile) {
  TemporaryTree tree;
  ASSERT_TRUE(tree.ok());
  tree.Write("/velmar.prom", "old\n");
  const std::string path = tree.Root() + "/velmar.prom";
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead of ending the process
    const rlimit limit{64 << 10, 64 << 10};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(77);
    std::string error;
    const bool written = report::WriteFileAtomically(path, std::string(256 << 10, 'x'), error);
    ::_exit(written ? 1 : error.find("cannot write") == std::string::npos ? 2 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no file size limit can be set";
  EXPECT_NE(WEXITSTATUS(status), 1) << "a write that failed part-way reported success";
  EXPECT_NE(WEXITSTATUS(status), 2) << "the failure did not say what failed";
  EXPECT_EQ(Content(path), "old\n");
  EXPECT_EQ(Entries(tree.Root()), (std::set<std::string>{"velmar.prom"}));
}

}  // namespace
