#include "platform/fake/fake_power.h"

#include <cmath>

#include "platform/power_answer.h"

namespace platform::fake {
namespace {

// A scripted clock in whole MHz; one of 0 or less, or none, is not known.
ULONG WholeMhz(long double mhz) {
  if (!(mhz > 0) || mhz >= 4'294'967'295.0L) return 0;
  return static_cast<ULONG>(std::llroundl(mhz));
}

}  // namespace

std::vector<PROCESSOR_POWER_INFORMATION> FakePowerServices::Records() const {
  std::vector<PROCESSOR_POWER_INFORMATION> records;
  for (unsigned p = 0; p < ProcessorSet::kMostProcessors; ++p) {
    if (!kernel_.systemAffinityMask.Has(p) || kernel_.goneOffline.Has(p)) continue;
    Clocks figures;
    if (const auto scripted = clocks.find(p); scripted != clocks.end()) {
      figures = scripted->second;
    } else {
      const ULONG mhz = WholeMhz(processor_.coreClock ? processor_.coreClock(p, kernel_.Caller().nowNanoseconds)
                                                      : processor_.coreClockMHz);
      figures = {mhz, mhz, mhz};
    }
    records.push_back({p, figures.maxMhz, figures.currentMhz, figures.mhzLimit, 0, 0});
  }
  return records;
}

NTSTATUS FakePowerServices::CallNtPowerInformation(POWER_INFORMATION_LEVEL level, PVOID input, ULONG inputLength,
                                                   PVOID output, ULONG outputLength) {
  const auto lock = kernel_.Hold();
  calls.push_back("CallNtPowerInformation(" + std::to_string(static_cast<int>(level)) + ", " +
                  std::to_string(outputLength) + ")");
  if (failure != STATUS_SUCCESS) return failure;
  return AnswerProcessorInformation(level, input, inputLength, output, outputLength, [this] { return Records(); });
}

}  // namespace platform::fake
