// A scripted machine whose time-stamp counter runs at a nominal 2,400 MHz
// and at a constant rate, set before the component calibrates it.
#pragma once

#include "platform/fake/fake_machine.h"

namespace velmar::testing {

struct NominalCounterMachine : platform::fake::FakeMachine {
  NominalCounterMachine() {
    processor.stampsPerSecond = 2'400'000'000.0L;
    processor.constantRateCounter = true;
  }
};

}  // namespace velmar::testing
