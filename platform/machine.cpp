#include "platform/machine.h"

namespace platform {
namespace {

Machine* installed = nullptr;

}  // namespace

Machine& CurrentMachine() { return installed != nullptr ? *installed : HostMachine(); }

ScopedMachine::ScopedMachine(Machine& machine) : previous_(installed) { installed = &machine; }

ScopedMachine::~ScopedMachine() { installed = previous_; }

}  // namespace platform
