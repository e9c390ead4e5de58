// The report's core clock on this machine against an independent chain of
// dependent multiplications on each processor: within 5 %, and never the
// time-stamp counter's rate where the cores run at another clock.
#include <gtest/gtest.h>
#include <sched.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/kernel.h"
#include "tests/host/allowed_processors.h"
#include "tests/host/multiplication_chain.h"
#include "tests/host/shell.h"

namespace {

using velmar::testing::AllowedProcessors;
using velmar::testing::MultiplicationChainMHzOn;

std::optional<double> Figure(const std::map<std::string, std::string>& lines, const std::string& name) {
  const auto found = lines.find(name);
  if (found == lines.end()) return std::nullopt;
  return std::stod(found->second);
}

// Processors the report measured, whatever their numbers.
std::map<unsigned, double> CoreClocks(const std::map<std::string, std::string>& lines) {
  std::map<unsigned, double> clocks;
  for (const auto& [name, value] : lines) {
    unsigned cpu = 0;
    char rest[16] = {};
    if (std::sscanf(name.c_str(), "cpu%u%15s", &cpu, rest) == 2 && std::string(rest) == "CoreClockMHz")
      clocks[cpu] = std::stod(value);
  }
  return clocks;
}

// Every processor the report may run on has a core clock, and no other:
// under taskset -c 4-7 those four, under taskset -c 3 the one.
TEST(CoreClockHost, TheReportMeasuresExactlyTheProcessorsItMayRunOn) {
  const auto lines = velmar::testing::ReportLines(velmar::testing::Shell(VELMAR_REPORT_TOOL));
  std::vector<unsigned> measured;
  for (const auto& [cpu, megahertz] : CoreClocks(lines)) {
    measured.push_back(cpu);
    EXPECT_GT(megahertz, 0) << cpu;
  }
  EXPECT_EQ(measured, AllowedProcessors());
  for (const auto& [name, value] : lines)
    EXPECT_EQ(name.find("CoreClockUnmeasured"), std::string::npos) << name << ": " << value;
}

TEST(CoreClockHost, EachProcessorsCoreClockAgreesWithAMultiplicationChainAndIsNotTheCounterRate) {
#ifndef __x86_64__
  GTEST_SKIP() << "the chains of known latency are x86 instructions";
#endif
  // Other work on this machine moves its cores' clocks from moment to
  // moment; a processor passes when one of three reports agrees with the
  // chain run on it right after that report.
  constexpr int kReports = 3;
  std::map<unsigned, std::string> disagreements;
  std::map<unsigned, bool> agreed;
  std::optional<double> counterMHz;
  for (int run = 0; run < kReports; ++run) {
    const auto lines = velmar::testing::ReportLines(velmar::testing::Shell(VELMAR_REPORT_TOOL));
    if (const auto rate = Figure(lines, "counterRateHz")) counterMHz = *rate / 1e6;
    const auto clocks = CoreClocks(lines);
    ASSERT_FALSE(clocks.empty()) << "the report measured no processor";
    for (const auto& [cpu, reported] : clocks) {
      if (agreed[cpu]) continue;
      const auto chain = MultiplicationChainMHzOn(cpu, 64);
      if (!chain || *chain <= 0) continue;
      const bool within = std::fabs(reported - *chain) <= 0.05 * *chain;
      // Where the cores run 5 % or more off the counter's rate, the report
      // must be nearer the cores' clock than the counter's.
      const bool notTheCounter = !counterMHz || std::fabs(*counterMHz - *chain) < 0.05 * *chain ||
                                 std::fabs(reported - *chain) < std::fabs(reported - *counterMHz);
      if (within && notTheCounter) {
        agreed[cpu] = true;
        disagreements.erase(cpu);
      } else {
        disagreements[cpu] = "report " + std::to_string(reported) + " MHz, multiplications " +
                             std::to_string(*chain) + " MHz, counter " +
                             (counterMHz ? std::to_string(*counterMHz) : std::string("-")) + " MHz";
      }
    }
    if (disagreements.empty()) break;
  }
  for (const auto& [cpu, text] : disagreements) ADD_FAILURE() << "processor " << cpu << ": " << text;
}

}  // namespace

namespace {

using namespace platform;

// The thread pinned through the platform's calls runs where it was pinned,
// and gets back every processor it had, also beyond the 32 a mask can name.
TEST(CoreClockHost, PinningRunsTheThreadThereAndGivesItsProcessorsBack) {
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  DWORD_PTR processMask = 0;
  DWORD_PTR systemMask = 0;
  ASSERT_NE(GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask), 0);
  ASSERT_NE(processMask, 0u);
  EXPECT_EQ(processMask & ~systemMask, 0u);
  for (unsigned cpu = 0; cpu < 32; ++cpu) {
    if ((processMask & (DWORD_PTR{1} << cpu)) == 0) continue;
    const DWORD_PTR previous = SetThreadAffinityMask(GetCurrentThread(), DWORD_PTR{1} << cpu);
    ASSERT_EQ(previous, processMask) << cpu;
    EXPECT_EQ(GetCurrentProcessorNumber(), cpu);
    EXPECT_EQ(static_cast<unsigned>(sched_getcpu()), cpu);
    ASSERT_EQ(SetThreadAffinityMask(GetCurrentThread(), previous), DWORD_PTR{1} << cpu);
    cpu_set_t after;
    ASSERT_EQ(sched_getaffinity(0, sizeof after, &after), 0);
    EXPECT_TRUE(CPU_EQUAL(&before, &after)) << "after processor " << cpu;
  }
  // A pin inside a pin, as the report measures each processor: both given
  // back leave the thread as it was.
  const unsigned lowest = static_cast<unsigned>(__builtin_ctz(processMask));
  const DWORD_PTR outer = SetThreadAffinityMask(GetCurrentThread(), DWORD_PTR{1} << lowest);
  const DWORD_PTR inner = SetThreadAffinityMask(GetCurrentThread(), DWORD_PTR{1} << lowest);
  EXPECT_EQ(inner, DWORD_PTR{1} << lowest);
  SetThreadAffinityMask(GetCurrentThread(), inner);
  SetThreadAffinityMask(GetCurrentThread(), outer);
  cpu_set_t after;
  ASSERT_EQ(sched_getaffinity(0, sizeof after, &after), 0);
  EXPECT_TRUE(CPU_EQUAL(&before, &after)) << "after a pin inside a pin";

  // A processor the process may not use, and no processor at all, fail.
  EXPECT_EQ(SetThreadAffinityMask(GetCurrentThread(), 0), 0u);
  if (processMask != ~DWORD_PTR{0}) {
    EXPECT_EQ(SetThreadAffinityMask(GetCurrentThread(), ~processMask), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
}

// The group calls name every processor the process may run on, whatever its
// number: the process's default set is the thread's processors, a pin to
// each runs the thread there, and giving back what a pin returned leaves
// the thread's processors exactly as they were.
TEST(CoreClockHost, GroupPinsReachEveryProcessorOfTheProcessAndGiveItsProcessorsBack) {
  const std::vector<unsigned> allowed = AllowedProcessors();
  ASSERT_FALSE(allowed.empty());
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);

  WORD required = 0;
  EXPECT_EQ(GetProcessDefaultCpuSetMasks(GetCurrentProcess(), nullptr, 0, &required), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  std::vector<GROUP_AFFINITY> masks(required);
  ASSERT_NE(GetProcessDefaultCpuSetMasks(GetCurrentProcess(), masks.data(), required, &required), 0);
  std::vector<unsigned> named;
  for (const GROUP_AFFINITY& group : masks)
    for (unsigned bit = 0; bit < MAXIMUM_PROC_PER_GROUP; ++bit)
      if ((group.Mask >> bit & 1) != 0) named.push_back(group.Group * MAXIMUM_PROC_PER_GROUP + bit);
  EXPECT_EQ(named, allowed);

  for (const unsigned cpu : allowed) {
    GROUP_AFFINITY pin;
    pin.Group = static_cast<WORD>(cpu / MAXIMUM_PROC_PER_GROUP);
    pin.Mask = KAFFINITY{1} << (cpu % MAXIMUM_PROC_PER_GROUP);
    GROUP_AFFINITY previous;
    ASSERT_NE(SetThreadGroupAffinity(GetCurrentThread(), &pin, &previous), 0) << cpu;
    PROCESSOR_NUMBER running;
    GetCurrentProcessorNumberEx(&running);
    EXPECT_EQ(running.Group * MAXIMUM_PROC_PER_GROUP + running.Number, cpu);
    EXPECT_EQ(static_cast<unsigned>(sched_getcpu()), cpu);
    GROUP_AFFINITY now;
    ASSERT_NE(GetThreadGroupAffinity(GetCurrentThread(), &now), 0);
    EXPECT_EQ(now.Group, pin.Group);
    EXPECT_EQ(now.Mask, pin.Mask);
    ASSERT_NE(SetThreadGroupAffinity(GetCurrentThread(), &previous, nullptr), 0) << cpu;
    cpu_set_t after;
    ASSERT_EQ(sched_getaffinity(0, sizeof after, &after), 0);
    EXPECT_TRUE(CPU_EQUAL(&before, &after)) << "after processor " << cpu;
  }

  // No processor, and a processor the process may not use, fail.
  GROUP_AFFINITY none;
  EXPECT_EQ(SetThreadGroupAffinity(GetCurrentThread(), &none, nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  const long configured = sysconf(_SC_NPROCESSORS_CONF);
  for (unsigned cpu = 0; cpu < static_cast<unsigned>(configured) && cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &before)) continue;
    GROUP_AFFINITY outside;
    outside.Group = static_cast<WORD>(cpu / MAXIMUM_PROC_PER_GROUP);
    outside.Mask = KAFFINITY{1} << (cpu % MAXIMUM_PROC_PER_GROUP);
    EXPECT_EQ(SetThreadGroupAffinity(GetCurrentThread(), &outside, nullptr), 0) << cpu;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    break;
  }

  EXPECT_EQ(GetActiveProcessorCount(ALL_PROCESSOR_GROUPS), static_cast<DWORD>(sysconf(_SC_NPROCESSORS_ONLN)));
  EXPECT_GE(GetActiveProcessorGroupCount(), 1);
  DWORD inGroups = 0;
  for (WORD group = 0; group < GetActiveProcessorGroupCount(); ++group) inGroups += GetActiveProcessorCount(group);
  EXPECT_EQ(inGroups, GetActiveProcessorCount(ALL_PROCESSOR_GROUPS));
}

}  // namespace
