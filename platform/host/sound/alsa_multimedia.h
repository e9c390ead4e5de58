// The multimedia queries over a machine's sound record, read on the first
// query and kept: a snapshot's six queries read the cards once. Each query
// for device 0 renders the origin of its product name: the devices of its
// kind, or why there is none.
#pragma once

#include <mutex>

#include "platform/host/facts/alsa_facts.h"
#include "platform/host/facts/rendered_answers.h"
#include "platform/host/sound/alsa_devices.h"
#include "platform/multimedia_engine/multimedia_engine.h"

namespace platform::host {

class AlsaMultimedia final : public engine::MultimediaEngine, public AnsweringService {
 public:
  explicit AlsaMultimedia(const AlsaSource& source) : source_(source) {}

 protected:
  MMRESULT QueryDevice(engine::DeviceKind kind, UINT deviceId, engine::DeviceCapabilities& device) override;

 private:
  const AlsaSource& source_;
  std::once_flag read_;
  AlsaFacts facts_;  // set once, with the devices
  AlsaDeviceTable devices_;
};

// This machine's multimedia services, the ones HostMultimedia() answers with.
AlsaMultimedia& HostAlsaMultimedia();

}  // namespace platform::host
