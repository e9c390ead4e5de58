// The multimedia queries over a machine's sound record, read on the first
// query and kept: a snapshot's six queries read the cards once. What each
// query for device 0 answered its product name from stays for the report
// of sources.
#pragma once

#include <mutex>

#include "platform/host/facts/alsa_facts.h"
#include "platform/host/facts/rendered_facts.h"
#include "platform/host/sound/alsa_devices.h"
#include "platform/multimedia_engine/multimedia_engine.h"

namespace platform::host {

class AlsaMultimedia final : public engine::MultimediaEngine {
 public:
  explicit AlsaMultimedia(const AlsaSource& source) : source_(source) {}

  // The origin of the product name in each answer about device 0 so far:
  // the devices of its kind, or why there is none.
  void AddRenderedTo(RenderedFacts& facts) const;

 protected:
  MMRESULT QueryDevice(engine::DeviceKind kind, UINT deviceId, engine::DeviceCapabilities& device) override;

 private:
  const AlsaSource& source_;
  std::once_flag read_;
  AlsaFacts facts_;  // set once, with the devices
  AlsaDeviceTable devices_;
  mutable std::mutex answersMutex_;
  AnswerOrigins answers_;
};

// This machine's multimedia services, the ones HostMultimedia() answers with.
AlsaMultimedia& HostAlsaMultimedia();

}  // namespace platform::host
