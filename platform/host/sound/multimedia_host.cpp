// The multimedia devices of this machine: its ALSA cards, read once per
// process on the first query.
#include "platform/host/host_services.h"
#include "platform/host/sound/alsa_multimedia.h"

namespace platform {

MultimediaServices& HostMultimedia() {
  static host::AlsaMultimedia services(host::LibraryAlsaSource());
  return services;
}

}  // namespace platform
