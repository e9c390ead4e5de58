// Scripts the clock readings the component measures: each queued rate in MHz
// becomes the pair of time-stamp counts one measurement reads, 50 ms apart.
// A read beyond the script fails the test.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <initializer_list>

#include "platform/fake/fake_machine.h"

class ScriptedReadings {
 public:
  explicit ScriptedReadings(platform::fake::FakeMachine& machine) : machine_(machine) {
    machine_.processor.stampSource = [this] { return NextStamp(); };
  }
  ~ScriptedReadings() { machine_.processor.stampSource = nullptr; }
  ScriptedReadings(const ScriptedReadings&) = delete;
  ScriptedReadings& operator=(const ScriptedReadings&) = delete;

  // One measurement for each rate in MHz, in order; each must be a whole
  // number of cycles per 50 ms (a multiple of 1/50,000 MHz).
  void Queue(std::initializer_list<long double> rates) {
    for (const long double megahertz : rates) {
      stamps_.push_back(counter_);
      counter_ += static_cast<std::uint64_t>(std::llroundl(megahertz * 50'000.0L));
      stamps_.push_back(counter_);
    }
  }

  // Measurements queued but not taken.
  std::size_t Pending() const { return stamps_.size() / 2; }
  // Measurements taken so far.
  int Taken() const { return taken_ / 2; }

 private:
  std::uint64_t NextStamp() {
    if (stamps_.empty()) {
      ADD_FAILURE() << "a clock reading beyond the script";
      return counter_;
    }
    const std::uint64_t stamp = stamps_.front();
    stamps_.pop_front();
    ++taken_;
    return stamp;
  }

  platform::fake::FakeMachine& machine_;
  std::deque<std::uint64_t> stamps_;
  std::uint64_t counter_ = 1'000'000'000;
  int taken_ = 0;
};
