/*
 * Keeps the current machine in one pointer, null meaning the host. ScopedMachine objects must end
 * in reverse order, as each restores the pointer it saved.
 */
#include "platform/machine.h"

namespace platform {
namespace {

Machine* installed = nullptr;
unsigned long generation = 0;

}  // namespace

Machine& CurrentMachine() { return installed != nullptr ? *installed : HostMachine(); }

unsigned long MachineGeneration() { return generation; }

ScopedMachine::ScopedMachine(Machine& machine) : previous_(installed) {
  installed = &machine;
  ++generation;
}

ScopedMachine::~ScopedMachine() {
  installed = previous_;
  ++generation;
}

}  // namespace platform
