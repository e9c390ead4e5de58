// The multimedia devices of this machine: its ALSA cards, read once per
// process on the first query.
#include "platform/host/host_services.h"
#include "platform/host/sound/alsa_multimedia.h"

namespace platform {

MultimediaServices& HostMultimedia() { return host::HostAlsaMultimedia(); }

host::AlsaMultimedia& host::HostAlsaMultimedia() {
  static AlsaMultimedia services(LibraryAlsaSource());
  return services;
}

}  // namespace platform
