// Recorded answers of the ALSA library and the CUPS server, for host areas
// tested without either: each source gives back what it was made with and
// counts how often it was asked.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "platform/host/facts/alsa_facts.h"
#include "platform/host/facts/printer_facts.h"

namespace velmar::testing {

class RecordedAlsa final : public platform::host::AlsaSource {
 public:
  explicit RecordedAlsa(platform::host::AlsaMachine machine) : machine_(std::move(machine)) {}
  platform::host::AlsaMachine Read() const override {
    ++reads;
    return machine_;
  }
  // The answers libasound gave where they were recorded.
  std::string Reader() const override { return "libasound, as recorded"; }
  std::optional<std::string> WhyUnanswered() const override { return unanswered; }
  mutable int reads = 0;
  // Stands for cards that did not answer in time.
  std::optional<std::string> unanswered;

 private:
  platform::host::AlsaMachine machine_;
};

class RecordedCups final : public platform::host::CupsSource {
 public:
  explicit RecordedCups(platform::host::CupsAnswer answer) : answer_(std::move(answer)) {}
  platform::host::CupsAnswer Ask() const override {
    ++asked;
    return answer_;
  }
  mutable int asked = 0;

 private:
  platform::host::CupsAnswer answer_;
};

}  // namespace velmar::testing
