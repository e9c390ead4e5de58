// Where the host's answers came from, noted as they are read, for a report
// that tells for every fact its Linux source or why it has none
// (`sysinfo-report --sources`). Nothing is noted until noting is started;
// the component never reads the notes.
//
// A fact is named as the platform names it: a registry value by its key
// and value name ("HARDWARE\DESCRIPTION\System\SystemBiosDate", see
// RegistryFact), a service call by the call ("GetUserNameA"). A fact read
// again is noted again; the last note of a fact is what holds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::host {

struct SourceNote {
  std::string fact;
  bool found = false;  // the fact was answered
  // Found: the Linux source ("/sys/class/dmi/id/bios_date", "uname",
  // "CUPS on /run/cups/cups.sock"). Not found: why, with what was looked at
  // ("/sys/class/dmi/id/bios_date is missing").
  std::string text;
};

// From now on, notes are kept (for the life of the process).
void StartNotingSources();
bool NotingSources();

void NoteSource(std::string_view fact, std::string source);
void NoteMissing(std::string_view fact, std::string why);

// Every note kept, in the order noted.
std::vector<SourceNote> SourceNotes();
// The last note of a fact, or null.
const SourceNote* LastNoteOf(const std::vector<SourceNote>& notes, std::string_view fact);

// The fact name of a registry value: "key\value".
std::string RegistryFact(std::string_view key, std::string_view value);

}  // namespace platform::host
