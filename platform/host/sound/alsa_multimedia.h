// The multimedia queries over a machine's ALSA cards, read on the first
// query and kept: a snapshot's six queries read the cards once. The cards
// fact it rendered stays for the report of sources.
#pragma once

#include <cstddef>
#include <mutex>
#include <optional>

#include "platform/host/facts/alsa_facts.h"
#include "platform/host/facts/fact.h"
#include "platform/host/sound/alsa_devices.h"
#include "platform/multimedia_engine/multimedia_engine.h"

namespace platform::host {

class AlsaMultimedia final : public engine::MultimediaEngine {
 public:
  explicit AlsaMultimedia(const AlsaSource& source) : source_(source) {}

  // The cards the devices were rendered from: how many, or that there are
  // none; nothing before the first query.
  std::optional<Fact<std::size_t>> RenderedCards() const;

 protected:
  MMRESULT QueryDevice(engine::DeviceKind kind, UINT deviceId, engine::DeviceCapabilities& device) override;

 private:
  const AlsaSource& source_;
  std::once_flag read_;
  AlsaDeviceTable devices_;
  mutable std::mutex cardsMutex_;
  std::optional<Fact<std::size_t>> cards_;  // set once, with the devices
};

// This machine's multimedia services, the ones HostMultimedia() answers with.
AlsaMultimedia& HostAlsaMultimedia();

}  // namespace platform::host
