// How the snapshot keeps a failure from spreading.
#pragma once

namespace sysinfo {

// A step that fails ends there; the snapshot goes on with the next one and
// never lets the failure reach the constructor.
template <typename Step>
void RunStep(Step&& step) noexcept {
  try {
    step();
  } catch (...) {
  }
}

// A guarded read: a failure of the read, or of storing what it gave, is
// dropped, and the step goes on with what follows the read.
template <typename Read>
void Guarded(Read&& read) noexcept {
  try {
    read();
  } catch (...) {
  }
}

}  // namespace sysinfo
