// A scriptable stand-in for the processors' power information: one record
// for each active processor of the fake kernel, at the fake processor's
// clock unless a test scripts the processor's figures.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/fake/fake_kernel.h"
#include "platform/fake/fake_processor.h"
#include "platform/power.h"

namespace platform::fake {

class FakePowerServices final : public PowerServices {
 public:
  FakePowerServices(FakeKernel& kernel, FakeProcessor& processor) : kernel_(kernel), processor_(processor) {}

  // One processor's figures in MHz, 0 where the system does not know one.
  struct Clocks {
    ULONG currentMhz = 0;
    ULONG maxMhz = 0;
    ULONG mhzLimit = 0;
  };
  // The figures of the processors a test scripts, by number. A processor
  // not scripted runs at the fake processor's clock (`coreClock` at the
  // kernel's time, else `coreClockMHz`), rounded: now, at most and as its
  // limit alike. All zero scripts a machine without such figures.
  std::map<ULONG, Clocks> clocks;

  // When set, every call fails with it and writes nothing.
  NTSTATUS failure = STATUS_SUCCESS;

  // "CallNtPowerInformation(11, 48)", with the level and the output length,
  // in the order made.
  std::vector<std::string> calls;

  NTSTATUS CallNtPowerInformation(POWER_INFORMATION_LEVEL level, PVOID input, ULONG inputLength, PVOID output,
                                  ULONG outputLength) override;

 private:
  std::vector<PROCESSOR_POWER_INFORMATION> Records() const;

  FakeKernel& kernel_;
  FakeProcessor& processor_;
};

}  // namespace platform::fake
