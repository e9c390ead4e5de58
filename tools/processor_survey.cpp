/*
 * Measures the core clock of each processor the process may use, while the calling thread does its
 * own work on one of them. The ProcessorSurvey constructor starts a thread that measures the other
 * processors through MeasureOn, waits until that thread has tried its first pin, then pins the
 * caller where it is. Finish joins the thread, undoes the pin, measures what is left and sorts the
 * readings. Constructor and Finish must run on the same thread, since both set the affinity of
 * whichever thread calls them.
 */
#include "tools/processor_survey.h"

#include <algorithm>
#include <functional>
#include <system_error>

#include "sysinfo/brisel_sys_info.h"

namespace report {
namespace {

using namespace platform;

unsigned NumberOf(const PROCESSOR_NUMBER& processor) {
  // Counts through the groups: with 64 processors to a group, number 3 of group 1 is 67.
  // AffinityOf reverses this, turning 67 into group 1 with bit 3 set.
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

// Pins the calling thread to `cpu`, tells `pinned` it has tried, measures
// there and gives the thread back its processors.
CoreClockReading MeasureOn(unsigned cpu, const std::function<void()>& pinned = [] {}) {
  CoreClockReading reading;
  reading.cpu = cpu;
  const HANDLE thread = GetCurrentThread();
  const GROUP_AFFINITY pin = AffinityOf(cpu);
  GROUP_AFFINITY previous;
  const bool held = SetThreadGroupAffinity(thread, &pin, &previous) != 0;
  // Read before `pinned` runs, as that callback could change the thread's last error.
  const DWORD error = held ? ERROR_SUCCESS : GetLastError();
  // Called whether or not the pin held: the survey's constructor waits for this signal and would
  // wait forever if a refusal skipped it.
  pinned();
  if (!held) {
    reading.unmeasured = PinRefusal(error);
    return reading;
  }
  PROCESSOR_NUMBER running;
  GetCurrentProcessorNumberEx(&running);
  // Confirms where the thread really runs, since a reading taken elsewhere would be filed under
  // the wrong processor.
  if (NumberOf(running) != cpu) {
    reading.unmeasured = "a thread pinned to it ran on processor " + std::to_string(NumberOf(running));
  } else {
    const sysinfo::TCoreClockReading clock = sysinfo::TBriselSysInfo::ReadCoreClock();
    const bool measured = clock.State == sysinfo::TCoreClockState::Settled ||
                          clock.State == sysinfo::TCoreClockState::Rising;
    // A settled or rising clock counts as a measurement, but one of zero MHz falls through to the
    // last message.
    if (measured && clock.MHz > 0) {
      reading.megahertz = static_cast<double>(clock.MHz);
    } else if (clock.State == sysinfo::TCoreClockState::NotMeasurableNow) {
      reading.unmeasured = "every timed stretch lost the processor to other work: not measurable now";
    } else {
      reading.unmeasured = "the chain of additions could not be run or timed on it";
    }
  }
  SetThreadGroupAffinity(thread, &previous, nullptr);
  return reading;
}

}  // namespace

std::vector<unsigned> ProcessProcessors() {
  const std::vector<DWORD> processors = sysinfo::TBriselSysInfo::ProcessProcessors();
  return std::vector<unsigned>(processors.begin(), processors.end());
}

// Works on the calling thread and gives one reading for each entry, in the order given; a
// processor that refuses the pin still gets a reading with its reason.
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
      // The thread works on its own copy of `others`, so the list is still whole for the catch
      // below if no thread starts. It alone fills others_ until Finish has joined it.
      measuring_ = std::thread([this, others] {
        bool told = false;
        const auto tell = [this, &told] {
          // A promise can be set only once, and `tell` is called for every processor, hence the
          // flag.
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
  // Also joins the measuring thread, because destroying a std::thread that is still joinable ends
  // the program. The readings are dropped.
  if (!finished_) Finish();
}

std::vector<CoreClockReading> ProcessorSurvey::Finish() {
  if (finished_) return {};
  finished_ = true;
  // The join comes before others_ is read, as the thread may still be adding to it.
  if (measuring_.joinable()) measuring_.join();
  if (pinned_) SetThreadGroupAffinity(GetCurrentThread(), &previous_, nullptr);
  std::vector<CoreClockReading> readings = std::move(others_);
  for (CoreClockReading& reading : MeasureInTurn(inTurnAfter_)) readings.push_back(std::move(reading));
  // Left until the caller's work and the other measurements are over, so that neither competes for
  // this processor. It is skipped if it is not in the process's list.
  if (std::find(processors_.begin(), processors_.end(), own_) != processors_.end())
    readings.push_back(MeasureOn(own_));
  // The caller's own processor was added last, so sorting puts it back in its place by number.
  std::sort(readings.begin(), readings.end(),
            [](const CoreClockReading& a, const CoreClockReading& b) { return a.cpu < b.cpu; });
  return readings;
}

}  // namespace report
