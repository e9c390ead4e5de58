#include "platform/host/registry/registry_areas.h"

#include "platform/host/facts/source_notes.h"

namespace platform::host {

// The fact's name is put together only while notes are kept.
void NoteValue(std::string_view key, std::string_view value, std::string source) {
  if (NotingSources()) NoteSource(RegistryFact(key, value), std::move(source));
}

void NoteNoValue(std::string_view key, std::string_view value, std::string why) {
  if (NotingSources()) NoteMissing(RegistryFact(key, value), std::move(why));
}

}  // namespace platform::host
