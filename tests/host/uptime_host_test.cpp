// Uptime and last start on this machine, against the kernel's own uptime.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include <time.h>

#include "platform/runtime/date_time.h"
#include "platform/runtime/format.h"
#include "platform/processor.h"
#include "sysinfo/brisel_sys_info.h"
#include "tests/host/locale_environment.h"
#include "tests/host/shell.h"

namespace {

using host_test::CompiledLocale;
using host_test::ScopedEnvironment;

// Seconds since the machine started, as the kernel counts them.
double KernelUptime() {
  std::ifstream file("/proc/uptime");
  double seconds = -1;
  file >> seconds;
  return seconds;
}

// The seconds a duration text of the short list stands for; -1 when it is
// not one.
double SecondsOf(const std::string& text) {
  static const std::map<std::string, double> kUnits = {
      {"Century", 3'157'920'000}, {"Centuries", 3'157'920'000}, {"Year", 31'579'200}, {"Years", 31'579'200},
      {"Month", 2'678'400},       {"Months", 2'678'400},        {"Week", 604'800},    {"Weeks", 604'800},
      {"Day", 86'400},            {"Days", 86'400},             {"Hour", 3'600},      {"Hours", 3'600},
      {"Minute", 60},             {"Minutes", 60},              {"Second", 1},        {"Seconds", 1}};
  static const std::regex kPart("(\\d+) ([A-Za-z]+)(, |\\.$)");
  double seconds = 0;
  std::size_t consumed = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kPart); it != std::sregex_iterator(); ++it) {
    if (static_cast<std::size_t>(it->position()) != consumed) return -1;
    const auto unit = kUnits.find((*it)[2]);
    if (unit == kUnits.end()) return -1;
    seconds += std::stod((*it)[1]) * unit->second;
    consumed += static_cast<std::size_t>(it->length());
  }
  return consumed == text.size() && consumed > 0 ? seconds : -1;
}

// Whether `text` is the date-time text of a moment within `slack` seconds of `moment`.
bool IsDateTimeTextNear(const std::string& text, double moment, int slack) {
  for (int offset = -slack; offset <= slack; ++offset)
    if (platform::DateTimeToStr(moment + offset / 86'400.0) == text) return true;
  return false;
}

// Seconds a reported uptime may differ from the one this test reads off
// the counter: the text is in whole seconds, and both rates are calibrated
// against the clock, so their error grows with the uptime.
double Slack(double uptime) { return 3 + uptime * 1e-5; }

// The time-stamp counter's value over its rate, measured here against the
// monotonic clock over one second: the uptime the counter stands for,
// whether or not it started with the machine.
double CounterUptime() {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const std::uint64_t first = platform::RDTSC();
  while (Clock::now() - start < std::chrono::seconds(1)) {
  }
  const std::uint64_t last = platform::RDTSC();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return static_cast<double>(last) / (static_cast<double>(last - first) / seconds);
}

// Whether the counter started with the kernel. It runs from power-on on
// bare metal, firmware and boot loader included, and from elsewhere on many
// virtual machines; only where it started with the kernel does a reported
// uptime compare with the kernel's.
bool CounterStartedWithTheKernel(double counterUptime) {
  return std::fabs(counterUptime - KernelUptime()) <= Slack(counterUptime);
}

class HostUptime : public ::testing::Test {
 protected:
  void SetUp() override {
    if ((platform::CPUID(1).edx & platform::CPUID_FEATURE_TSC) == 0) GTEST_SKIP() << "no time-stamp counter";
  }
};

TEST_F(HostUptime, IsTheCountersUptimeAndStartsWhenTheCounterDid) {
  const double counter = CounterUptime();
  const double wallBefore = platform::Now();
  const auto start = std::chrono::steady_clock::now();
  const sysinfo::TBriselSysInfo component(nullptr);
  const double constructionSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  const double reported = SecondsOf(component.cmpBootTime());
  ASSERT_GE(reported, 0) << "cmpBootTime is no duration text: '" << component.cmpBootTime() << "'";
  // The counter is read at the start of the snapshot, before the one-second calibration.
  EXPECT_GE(constructionSeconds, 1.0);
  EXPECT_NEAR(reported, counter, Slack(counter)) << component.cmpBootTime();

  // The local time is read together with the counter, so the last start is
  // the counter's start.
  const double counterStart = wallBefore - counter / 86'400.0;
  EXPECT_TRUE(IsDateTimeTextNear(component.cmpLastBoot(), counterStart, static_cast<int>(Slack(counter))))
      << "cmpLastBoot '" << component.cmpLastBoot() << "', the counter's start "
      << platform::DateTimeToStr(counterStart);
}

TEST_F(HostUptime, IsTheKernelsUptimeWhereTheCounterStartedWithTheKernel) {
  const double counter = CounterUptime();
  if (!CounterStartedWithTheKernel(counter))
    GTEST_SKIP() << "the time-stamp counter did not start with the kernel: it stands for " << counter
                 << " s, the kernel has been up " << KernelUptime() << " s";
  const double kernel = KernelUptime();
  const sysinfo::TBriselSysInfo component(nullptr);
  const double reported = SecondsOf(component.cmpBootTime());
  ASSERT_GE(reported, 0) << component.cmpBootTime();
  EXPECT_NEAR(reported, kernel, Slack(kernel)) << component.cmpBootTime();
}

// Seconds on a clock of the kernel's.
double ClockSeconds(clockid_t clock) {
  timespec time{};
  clock_gettime(clock, &time);
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

// The kernel's boot time in seconds since 1970, "btime" of /proc/stat; -1
// when it cannot be read.
long long KernelBootTime() {
  std::ifstream file("/proc/stat");
  for (std::string line; std::getline(file, line);)
    if (line.starts_with("btime ")) return std::stoll(line.substr(6));
  return -1;
}

TEST_F(HostUptime, TheLocalTimeIsReadWithTheCounterNotAfterTheCalibration) {
  sysinfo::TBriselSysInfo component(nullptr);
  const double before = platform::Now();
  double lastStart = 0;
  const double uptime = component.ComputeUptime(lastStart);
  const double after = platform::Now();
  ASSERT_FALSE(std::isnan(uptime));
  // The last start plus the uptime is the local time the computation read,
  // whatever the rates' errors: at its start, not a second later.
  const double readSeconds = (lastStart + uptime / 86'400.0 - before) * 86'400.0;
  EXPECT_GE((after - before) * 86'400.0, 0.99) << "the calibration takes a second";
  EXPECT_NEAR(readSeconds, 0, 0.25) << "the local time was read " << readSeconds << " s after the computation began";
}

// The kernel's boot time is when its clocks started; where the counter
// started with them, the last start is that moment to the second.
TEST_F(HostUptime, TheLastStartIsTheKernelsBootTimeToTheSecond) {
  const long long btime = KernelBootTime();
  ASSERT_GT(btime, 0) << "no btime in /proc/stat";
  // The boot moment to the nanosecond, as the kernel computes btime from it,
  // and as a local date-time.
  const double sinceBoot = ClockSeconds(CLOCK_BOOTTIME);
  const double bootEpoch = ClockSeconds(CLOCK_REALTIME) - sinceBoot;
  const double boot = platform::Now() - sinceBoot / 86'400.0;
  ASSERT_NEAR(bootEpoch, static_cast<double>(btime) + 0.5, 0.51) << "btime is the boot moment's whole second";

  const double counter = CounterUptime();
  const double counterLead = counter - ClockSeconds(CLOCK_BOOTTIME);
  const double rateError = counter * 1e-5;
  if (std::fabs(counterLead) > 0.25 + rateError)
    GTEST_SKIP() << "the time-stamp counter started " << counterLead << " s before the kernel's clocks";

  sysinfo::TBriselSysInfo component(nullptr);
  double lastStart = 0;
  component.ComputeUptime(lastStart);
  const double offset = (lastStart - boot) * 86'400.0;
  EXPECT_NEAR(offset, 0, 0.5 + rateError) << "the last start is " << offset << " s from the kernel's boot time";
  // The text shows that moment's second, or the next one where the moment
  // lies close to a second's end.
  EXPECT_TRUE(IsDateTimeTextNear(component.cmpLastBoot(), boot, 0) ||
              IsDateTimeTextNear(component.cmpLastBoot(), boot + 1 / 86'400.0, 0) ||
              IsDateTimeTextNear(component.cmpLastBoot(), boot - 1 / 86'400.0, 0))
      << "cmpLastBoot '" << component.cmpLastBoot() << "', the kernel's boot time " << platform::DateTimeToStr(boot);
}

// The report tool's "name: value" lines.
std::map<std::string, std::string> RunReport() {
  return velmar::testing::ReportLines(velmar::testing::Shell(VELMAR_REPORT_TOOL));
}

TEST_F(HostUptime, ReportShowsTheLastStartInTheUsersLocaleFormat) {
  const CompiledLocale german("de_DE");
  if (!german.ok()) GTEST_SKIP() << "localedef cannot compile de_DE here (package locales)";
  const ScopedEnvironment path("LOCPATH", german.folder().c_str());
  const ScopedEnvironment all("LC_ALL", german.name().c_str());
  const double counter = CounterUptime();
  const auto report = RunReport();
  ASSERT_TRUE(report.count("cmpLastBoot") == 1 && report.count("cmpBootTime") == 1) << "no report";

  // dd.MM.yyyy, and HH:mm:ss unless the start fell on midnight exactly.
  EXPECT_TRUE(std::regex_match(report.at("cmpLastBoot"), std::regex("\\d\\d\\.\\d\\d\\.\\d{4}( \\d\\d:\\d\\d:\\d\\d)?")))
      << report.at("cmpLastBoot");
  const double reported = SecondsOf(report.at("cmpBootTime"));
  ASSERT_GE(reported, 0) << report.at("cmpBootTime");
  // The tool starts after the counter was read here and takes its own
  // second to calibrate.
  EXPECT_NEAR(reported, counter, Slack(counter) + 2) << report.at("cmpBootTime");
}

}  // namespace
