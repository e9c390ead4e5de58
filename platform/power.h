// The power manager's information on the processors: each processor's
// clock as the system's power management sees and limits it.
//
// The records keep the layout of the platform: six 32-bit fields each,
// whatever the host's word size.
#pragma once

#include "platform/machine.h"
#include "platform/win32_types.h"

namespace platform {

using ULONG = DWORD;
using PVOID = void*;

// The status the system's native services answer with: 0 for success, a
// value with the two top bits set for an error.
using NTSTATUS = LONG;
inline constexpr NTSTATUS STATUS_SUCCESS = 0;
inline constexpr NTSTATUS STATUS_UNSUCCESSFUL = static_cast<NTSTATUS>(0xC000'0001u);
inline constexpr NTSTATUS STATUS_INVALID_PARAMETER = static_cast<NTSTATUS>(0xC000'000Du);
inline constexpr NTSTATUS STATUS_BUFFER_TOO_SMALL = static_cast<NTSTATUS>(0xC000'0023u);

// What CallNtPowerInformation is asked for. Only the processors' clocks are
// answered here; the platform's other levels (power policies, battery,
// capabilities...) have no service behind them.
enum POWER_INFORMATION_LEVEL : int {
  ProcessorInformation = 11,
};

// One processor's record. A clock of 0 is one the system does not know: no
// processor runs at 0 MHz.
struct PROCESSOR_POWER_INFORMATION {
  ULONG Number;            // the processor, numbered across groups
  ULONG MaxMhz;            // the highest clock the processor can reach
  ULONG CurrentMhz;        // its clock now
  ULONG MhzLimit;          // the highest clock the system lets it run at now
  ULONG MaxIdleState;      // the deepest idle state it has
  ULONG CurrentIdleState;  // the idle state it is in
};
static_assert(sizeof(PROCESSOR_POWER_INFORMATION) == 24, "PROCESSOR_POWER_INFORMATION has its platform size");

class PowerServices {
 public:
  virtual ~PowerServices() = default;

  // For ProcessorInformation: no input (`input` null, `inputLength` 0), and
  // an output buffer of `outputLength` bytes that receives one record for
  // each active processor, in order; STATUS_SUCCESS. A buffer too small for
  // every record, no buffer included, receives nothing:
  // STATUS_BUFFER_TOO_SMALL, which tells nothing of the size needed (the
  // caller sizes it by the active processors). An input given, a length
  // without a buffer, or a level not answered here is
  // STATUS_INVALID_PARAMETER; a machine that tells of no processor at all
  // is STATUS_UNSUCCESSFUL. No failure writes anything.
  virtual NTSTATUS CallNtPowerInformation(POWER_INFORMATION_LEVEL level, PVOID input, ULONG inputLength,
                                          PVOID output, ULONG outputLength) = 0;
};

inline PowerServices& Power() { return *CurrentMachine().power; }

inline NTSTATUS CallNtPowerInformation(POWER_INFORMATION_LEVEL level, PVOID input, ULONG inputLength, PVOID output,
                                       ULONG outputLength) {
  return Power().CallNtPowerInformation(level, input, inputLength, output, outputLength);
}

}  // namespace platform
