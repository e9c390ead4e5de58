#include "tools/processor_survey.h"

#include <algorithm>
#include <functional>
#include <system_error>

#include "sysinfo/brisel_sys_info.h"

namespace report {
namespace {

using namespace platform;

// Tries of the process's set, should it change between asking its size and
// reading it.
constexpr int kSetReads = 3;

unsigned NumberOf(const PROCESSOR_NUMBER& processor) {
  return unsigned{processor.Group} * MAXIMUM_PROC_PER_GROUP + processor.Number;
}

GROUP_AFFINITY AffinityOf(unsigned cpu) {
  GROUP_AFFINITY affinity;
  affinity.Group = static_cast<WORD>(cpu / MAXIMUM_PROC_PER_GROUP);
  affinity.Mask = KAFFINITY{1} << (cpu % MAXIMUM_PROC_PER_GROUP);
  return affinity;
}

std::string PinRefusal(DWORD error) {
  const std::string code = " (error " + std::to_string(error) + ")";
  if (error == ERROR_ACCESS_DENIED) return "the system refuses to pin a thread to it" + code;
  if (error == ERROR_INVALID_PARAMETER) return "it cannot be pinned to: offline, or no longer the process's" + code;
  return "pinning a thread to it failed" + code;
}

// The process's default set, one GROUP_AFFINITY a group; none where the
// process has no default set, or it cannot be read.
std::vector<GROUP_AFFINITY> DefaultSet() {
  std::vector<GROUP_AFFINITY> masks;
  for (int attempt = 0; attempt < kSetReads; ++attempt) {
    WORD required = 0;
    if (GetProcessDefaultCpuSetMasks(GetCurrentProcess(), masks.data(), static_cast<WORD>(masks.size()), &required) !=
        0) {
      masks.resize(required);
      return masks;
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return {};
    masks.resize(required);
  }
  return {};
}

// Every active processor of every group, for a process without a default
// set; a group's active processors are numbered from 0.
std::vector<GROUP_AFFINITY> ActiveProcessors() {
  std::vector<GROUP_AFFINITY> groups;
  const WORD count = GetActiveProcessorGroupCount();
  for (WORD group = 0; group < count; ++group) {
    const DWORD active = std::min(GetActiveProcessorCount(group), MAXIMUM_PROC_PER_GROUP);
    GROUP_AFFINITY affinity;
    affinity.Group = group;
    affinity.Mask = active == MAXIMUM_PROC_PER_GROUP ? ~KAFFINITY{0} : (KAFFINITY{1} << active) - 1;
    if (affinity.Mask != 0) groups.push_back(affinity);
  }
  return groups;
}

// Pins the calling thread to `cpu`, tells `pinned` it has tried, measures
// there and gives the thread back its processors.
CoreClockReading MeasureOn(unsigned cpu, const std::function<void()>& pinned = [] {}) {
  CoreClockReading reading;
  reading.cpu = cpu;
  const HANDLE thread = GetCurrentThread();
  const GROUP_AFFINITY pin = AffinityOf(cpu);
  GROUP_AFFINITY previous;
  const bool held = SetThreadGroupAffinity(thread, &pin, &previous) != 0;
  const DWORD error = held ? ERROR_SUCCESS : GetLastError();
  pinned();
  if (!held) {
    reading.unmeasured = PinRefusal(error);
    return reading;
  }
  PROCESSOR_NUMBER running;
  GetCurrentProcessorNumberEx(&running);
  if (NumberOf(running) != cpu) {
    reading.unmeasured = "a thread pinned to it ran on processor " + std::to_string(NumberOf(running));
  } else if (const sysinfo::Extended megahertz = sysinfo::TBriselSysInfo::MeasureCoreClockMHz(); megahertz > 0) {
    reading.megahertz = static_cast<double>(megahertz);
  } else {
    reading.unmeasured = "the chain of additions could not be run or timed on it";
  }
  SetThreadGroupAffinity(thread, &previous, nullptr);
  return reading;
}

}  // namespace

std::vector<unsigned> ProcessProcessors() {
  std::vector<GROUP_AFFINITY> groups = DefaultSet();
  if (groups.empty()) groups = ActiveProcessors();
  std::vector<unsigned> cpus;
  for (const GROUP_AFFINITY& group : groups)
    for (unsigned bit = 0; bit < MAXIMUM_PROC_PER_GROUP; ++bit)
      if ((group.Mask & (KAFFINITY{1} << bit)) != 0) cpus.push_back(unsigned{group.Group} * MAXIMUM_PROC_PER_GROUP + bit);
  std::sort(cpus.begin(), cpus.end());
  cpus.erase(std::unique(cpus.begin(), cpus.end()), cpus.end());
  return cpus;
}

std::vector<CoreClockReading> MeasureInTurn(const std::vector<unsigned>& cpus) {
  std::vector<CoreClockReading> readings;
  readings.reserve(cpus.size());
  for (const unsigned cpu : cpus) readings.push_back(MeasureOn(cpu));
  return readings;
}

ProcessorSurvey::ProcessorSurvey() : processors_(ProcessProcessors()) {
  PROCESSOR_NUMBER here;
  GetCurrentProcessorNumberEx(&here);
  own_ = NumberOf(here);
  std::vector<unsigned> others;
  std::copy_if(processors_.begin(), processors_.end(), std::back_inserter(others),
               [this](unsigned cpu) { return cpu != own_; });
  if (!others.empty()) {
    // The calling thread is pinned, and its work begins, only once the
    // measuring thread has taken its first processor: a new thread starts
    // with the process's processors, not the pin, and the measurements fall
    // inside the work.
    std::future<void> running = started_.get_future();
    try {
      measuring_ = std::thread([this, others] {
        bool told = false;
        const auto tell = [this, &told] {
          if (!told) started_.set_value();
          told = true;
        };
        for (const unsigned cpu : others) others_.push_back(MeasureOn(cpu, tell));
      });
      running.wait();
    } catch (const std::system_error&) {
      // No thread to be had (short of memory or of threads): the others
      // are measured in turn after the work.
      inTurnAfter_ = std::move(others);
    }
  }
  const GROUP_AFFINITY pin = AffinityOf(own_);
  pinned_ = SetThreadGroupAffinity(GetCurrentThread(), &pin, &previous_) != 0;
}

ProcessorSurvey::~ProcessorSurvey() {
  if (!finished_) Finish();
}

std::vector<CoreClockReading> ProcessorSurvey::Finish() {
  if (finished_) return {};
  finished_ = true;
  if (measuring_.joinable()) measuring_.join();
  if (pinned_) SetThreadGroupAffinity(GetCurrentThread(), &previous_, nullptr);
  std::vector<CoreClockReading> readings = std::move(others_);
  for (CoreClockReading& reading : MeasureInTurn(inTurnAfter_)) readings.push_back(std::move(reading));
  if (std::find(processors_.begin(), processors_.end(), own_) != processors_.end())
    readings.push_back(MeasureOn(own_));
  std::sort(readings.begin(), readings.end(),
            [](const CoreClockReading& a, const CoreClockReading& b) { return a.cpu < b.cpu; });
  return readings;
}

}  // namespace report
