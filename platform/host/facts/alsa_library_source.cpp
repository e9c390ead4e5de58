// This machine's sound cards through libasound: each card's control
// interface names the card, lists its PCM and raw MIDI devices and counts
// its control elements. Nothing is opened but the control interfaces, so a
// device in use is not disturbed.
//
// libasound reports its errors on stderr unless told otherwise; while the
// cards are read its reports go nowhere. Without cards the enumeration only
// looks for the control devices and is done in microseconds.
#include <alsa/asoundlib.h>
#include <sys/utsname.h>

#include <cstdio>
#include <memory>

#include "platform/host/facts/alsa_facts.h"
#include "platform/host/facts/library_deadline.h"
#include "platform/host/facts/source_root.h"

namespace platform::host {
namespace {

void Silent(const char*, int, const char*, int, const char*, ...) {}

// Puts libasound's error handler back as it was when the reading ends.
class SilencedErrors {
 public:
  SilencedErrors() : previous_(snd_lib_error) { snd_lib_error_set_handler(Silent); }
  ~SilencedErrors() { snd_lib_error_set_handler(previous_); }
  SilencedErrors(const SilencedErrors&) = delete;
  SilencedErrors& operator=(const SilencedErrors&) = delete;

 private:
  snd_lib_error_handler_t previous_;
};

template <typename T, void (*Free)(T*)>
struct Freer {
  void operator()(T* p) const { Free(p); }
};
template <typename T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, Freer<T, Free>>;

struct CtlClose {
  void operator()(snd_ctl_t* ctl) const { snd_ctl_close(ctl); }
};

std::string Text(const char* text) { return text != nullptr ? text : ""; }

void ReadPcms(snd_ctl_t* ctl, AlsaCard& card) {
  snd_pcm_info_t* raw = nullptr;
  if (snd_pcm_info_malloc(&raw) < 0) return;
  const Owned<snd_pcm_info_t, snd_pcm_info_free> info(raw);
  int device = -1;
  while (snd_ctl_pcm_next_device(ctl, &device) == 0 && device >= 0) {
    for (const snd_pcm_stream_t stream : {SND_PCM_STREAM_PLAYBACK, SND_PCM_STREAM_CAPTURE}) {
      snd_pcm_info_set_device(info.get(), static_cast<unsigned>(device));
      snd_pcm_info_set_subdevice(info.get(), 0);
      snd_pcm_info_set_stream(info.get(), stream);
      // Fails for a direction the device does not have.
      if (snd_ctl_pcm_info(ctl, info.get()) < 0) continue;
      AlsaPcm pcm{device, Text(snd_pcm_info_get_id(info.get())), Text(snd_pcm_info_get_name(info.get()))};
      (stream == SND_PCM_STREAM_PLAYBACK ? card.playback : card.capture).push_back(std::move(pcm));
    }
  }
}

void ReadMidiPorts(snd_ctl_t* ctl, AlsaCard& card) {
  snd_rawmidi_info_t* raw = nullptr;
  if (snd_rawmidi_info_malloc(&raw) < 0) return;
  const Owned<snd_rawmidi_info_t, snd_rawmidi_info_free> info(raw);
  int device = -1;
  while (snd_ctl_rawmidi_next_device(ctl, &device) == 0 && device >= 0) {
    for (const snd_rawmidi_stream_t stream : {SND_RAWMIDI_STREAM_OUTPUT, SND_RAWMIDI_STREAM_INPUT}) {
      snd_rawmidi_info_set_device(info.get(), static_cast<unsigned>(device));
      snd_rawmidi_info_set_subdevice(info.get(), 0);
      snd_rawmidi_info_set_stream(info.get(), stream);
      if (snd_ctl_rawmidi_info(ctl, info.get()) < 0) continue;
      const unsigned ports = snd_rawmidi_info_get_subdevices_count(info.get());
      for (unsigned port = 0; port < ports; ++port) {
        snd_rawmidi_info_set_subdevice(info.get(), port);
        if (snd_ctl_rawmidi_info(ctl, info.get()) < 0) continue;
        AlsaMidiPort midi{device, static_cast<int>(port), Text(snd_rawmidi_info_get_name(info.get())),
                          Text(snd_rawmidi_info_get_subdevice_name(info.get()))};
        (stream == SND_RAWMIDI_STREAM_OUTPUT ? card.midiOutputs : card.midiInputs).push_back(std::move(midi));
      }
    }
  }
}

int CountControls(snd_ctl_t* ctl) {
  snd_ctl_elem_list_t* raw = nullptr;
  if (snd_ctl_elem_list_malloc(&raw) < 0) return 0;
  const Owned<snd_ctl_elem_list_t, snd_ctl_elem_list_free> list(raw);
  // Without space for identifiers the call only counts.
  if (snd_ctl_elem_list(ctl, list.get()) < 0) return 0;
  return static_cast<int>(snd_ctl_elem_list_get_count(list.get()));
}

bool ReadCard(int index, AlsaCard& card) {
  char name[32];
  std::snprintf(name, sizeof name, "hw:%d", index);
  snd_ctl_t* rawCtl = nullptr;
  if (snd_ctl_open(&rawCtl, name, SND_CTL_NONBLOCK) < 0) return false;
  const std::unique_ptr<snd_ctl_t, CtlClose> ctl(rawCtl);
  snd_ctl_card_info_t* rawInfo = nullptr;
  if (snd_ctl_card_info_malloc(&rawInfo) < 0) return false;
  const Owned<snd_ctl_card_info_t, snd_ctl_card_info_free> info(rawInfo);
  if (snd_ctl_card_info(ctl.get(), info.get()) < 0) return false;
  card.index = index;
  card.id = Text(snd_ctl_card_info_get_id(info.get()));
  card.driver = Text(snd_ctl_card_info_get_driver(info.get()));
  card.name = Text(snd_ctl_card_info_get_name(info.get()));
  card.longName = Text(snd_ctl_card_info_get_longname(info.get()));
  card.mixerName = Text(snd_ctl_card_info_get_mixername(info.get()));
  card.controls = CountControls(ctl.get());
  ReadPcms(ctl.get(), card);
  ReadMidiPorts(ctl.get(), card);
  return true;
}

class LibraryAlsa final : public AlsaSource {
 public:
  AlsaMachine Read() const override {
    AlsaMachine machine;
    const auto cards = BoundedCall<std::vector<AlsaCard>>(library_, [] {
      const SilencedErrors silenced;
      std::vector<AlsaCard> found;
      int index = -1;
      while (snd_card_next(&index) == 0 && index >= 0) {
        AlsaCard card;
        if (ReadCard(index, card)) found.push_back(std::move(card));
      }
      return found;
    });
    if (cards) machine.cards = *cards;
    if (const auto version = SourceRoot().ReadLine("/proc/asound/version")) machine.driverVersion = *version;
    struct utsname system {};
    if (uname(&system) == 0) machine.kernelRelease = system.release;
    return machine;
  }
  std::string Reader() const override { return "libasound"; }
  std::optional<std::string> WhyUnanswered() const override {
    if (!library_.stuck()) return std::nullopt;
    return host::WhyUnanswered(library_);
  }

 private:
  // The control devices are opened and read by libasound, which waits for
  // one that is a FIFO or a device that never answers.
  mutable BlockingLibrary library_{"libasound"};
};

}  // namespace

const AlsaSource& LibraryAlsaSource() {
  static const LibraryAlsa source;
  return source;
}

}  // namespace platform::host
