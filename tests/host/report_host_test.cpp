// The report on this machine against the machine's own tools: what a user
// sees from sysinfo-report must agree with hostname, id, nproc, uname, df,
// lspci, the kernel's memory figures, the configured time zone and CPUID.
#include <cpuid.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/host/shell.h"

namespace {

namespace fs = std::filesystem;

// What a shell command prints, without its last line end.
std::string Output(const std::string& command) {
  std::string out = velmar::testing::Shell(command);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

bool HasTool(const std::string& name) { return !Output("command -v " + name + " 2>/dev/null").empty(); }

std::string FirstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

// The report, run once for all tests: "name: value" a line.
class Report : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    properties_ = velmar::testing::ReportLines(velmar::testing::Shell(VELMAR_REPORT_TOOL));
  }

  static const std::string& Property(const std::string& name) {
    static const std::string missing = "<not in the report>";
    const auto found = properties_.find(name);
    return found == properties_.end() ? missing : found->second;
  }

 private:
  static inline std::map<std::string, std::string> properties_;
};

TEST_F(Report, NamesAreThoseOfHostnameAndId) {
  EXPECT_EQ(Property("cmpName"), Output("hostname"));
  EXPECT_EQ(Property("osUser"), Output("id -un"));
}

// A 32-bit program is told of 32 processors at the most.
TEST_F(Report, ProcessorsAreThoseNprocCounts) {
  const int processors = std::stoi(Output("env -u OMP_NUM_THREADS -u OMP_THREAD_LIMIT nproc"));
  EXPECT_EQ(Property("cpuNumber"), std::to_string(std::min(processors, 32)));
}

TEST_F(Report, PhysicalMemoryIsTheKernelsAsA32BitFigure) {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  std::uint64_t kib = 0;
  while (meminfo >> key) {
    if (key == "MemTotal:") {
      meminfo >> kib;
      break;
    }
    meminfo.ignore(4096, '\n');
  }
  ASSERT_GT(kib, 0u) << "no MemTotal in /proc/meminfo";
  const std::uint64_t bytes = kib * 1024;
  // Above 4 GiB the figure overflows its 32-bit field and reads as all ones;
  // below, it is copied bit for bit into the signed property.
  const std::uint32_t field = bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(bytes);
  EXPECT_EQ(Property("memTotalPhys"), std::to_string(static_cast<std::int32_t>(field)));
}

TEST_F(Report, VersionIsTheKernelReleaseOfUname) {
  std::smatch numbers;
  const std::string release = Output("uname -r");
  ASSERT_TRUE(std::regex_search(release, numbers, std::regex("^(\\d+)\\.(\\d+)(?:\\.(\\d+))?"))) << release;
  EXPECT_EQ(Property("osMajorVersion"), numbers[1].str());
  EXPECT_EQ(Property("osMinorVersion"), numbers[2].str());
  EXPECT_EQ(Property("osBuildNumber"), numbers[3].matched ? numbers[3].str() : "0");
  EXPECT_EQ(Property("osPlatformId"), "2");
}

TEST_F(Report, ProcessorVendorAndIdentifierAreCpuids) {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(0, &eax, &ebx, &ecx, &edx) == 0) GTEST_SKIP() << "no CPUID on this processor";
  char vendor[13] = {};
  std::memcpy(vendor, &ebx, 4);
  std::memcpy(vendor + 4, &edx, 4);
  std::memcpy(vendor + 8, &ecx, 4);
  EXPECT_EQ(Property("cpuVendor"), vendor);

  __get_cpuid(1, &eax, &ebx, &ecx, &edx);
  const unsigned baseFamily = (eax >> 8) & 0xF;
  const unsigned family = baseFamily == 0xF ? baseFamily + ((eax >> 20) & 0xFF) : baseFamily;
  unsigned model = (eax >> 4) & 0xF;
  if (baseFamily == 0x6 || baseFamily == 0xF) model |= ((eax >> 16) & 0xF) << 4;
  const unsigned stepping = eax & 0xF;
  EXPECT_EQ(Property("cpuVendorID"), "x86 Family " + std::to_string(family) + " Model " + std::to_string(model) +
                                         " Stepping " + std::to_string(stepping));
}

TEST_F(Report, TimeZoneIsTheConfiguredOne) {
  std::string zone = FirstLine("/etc/timezone");
  if (zone.empty()) {
    std::error_code error;
    const std::string target = fs::read_symlink("/etc/localtime", error).string();
    const std::size_t at = target.find("zoneinfo/");
    if (at != std::string::npos) zone = target.substr(at + 9);
  }
  if (zone.empty()) GTEST_SKIP() << "no time zone is configured here";
  EXPECT_EQ(Property("osTimeZone"), zone);
}

// The PCI slot of a network interface's device, or of the device it sits on
// (a virtio device's parent is its PCI function).
std::string PciSlotOf(const std::string& interface) {
  std::error_code error;
  const fs::path device = fs::canonical("/sys/class/net/" + interface + "/device", error);
  if (error) return {};
  static const std::regex slot("^[0-9a-f]{4}:[0-9a-f]{2}:[0-9a-f]{2}\\.[0-7]$");
  for (fs::path p = device; p.has_relative_path(); p = p.parent_path())
    if (std::regex_match(p.filename().string(), slot)) return p.filename().string();
  return {};
}

TEST_F(Report, NetworkAdapterIsTheFirstPciAdapterAsLspciNamesIt) {
  if (!HasTool("lspci")) GTEST_SKIP() << "lspci is not installed (package pciutils)";
  // Interfaces in the kernel's order, as `ip link` lists them.
  std::vector<std::pair<int, std::string>> interfaces;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/sys/class/net", error)) {
    const std::string name = entry.path().filename().string();
    if (!fs::exists(entry.path() / "device") || fs::exists(entry.path() / "bridge")) continue;
    interfaces.emplace_back(std::stoi(FirstLine(entry.path() / "ifindex")), name);
  }
  std::sort(interfaces.begin(), interfaces.end());
  if (interfaces.empty()) GTEST_SKIP() << "no network adapter with a device here";
  const std::string slot = PciSlotOf(interfaces.front().second);
  if (slot.empty()) GTEST_SKIP() << interfaces.front().second << " is not on the PCI bus";

  // "00:03.0 Ethernet controller: Red Hat, Inc. Virtio 1.0 network device (rev 01)"
  std::string line = Output("lspci -s " + slot);
  line = std::regex_replace(line, std::regex("^\\S+ [^:]+: "), "");
  line = std::regex_replace(line, std::regex(" \\(rev [0-9a-f]+\\)$"), "");
  ASSERT_FALSE(line.empty()) << "lspci does not know " << slot;
  EXPECT_EQ(Property("netAdapter"), line);
}

TEST_F(Report, DriveCIsTheRootFileSystemAsDfSizesIt) {
  std::istringstream df(Output("df -B1 --output=size / 2>/dev/null | tail -n 1"));
  long double size = 0;
  df >> size;
  if (size <= 0) GTEST_SKIP() << "df gives no size for /";
  EXPECT_EQ(Property("dskSign"), "C");
  EXPECT_EQ(Property("dskMediaPresent"), "True");
  std::istringstream reported(Property("dskTotalSpace"));
  long double total = 0;
  reported >> total;
  EXPECT_EQ(total, size) << Property("dskTotalSpace");
}

}  // namespace
