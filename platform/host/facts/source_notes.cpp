/*
 * Keeps one process-wide journal of where facts came from. Both noting calls end in a single
 * function that drops the note until noting is started and otherwise appends it under a mutex.
 * Readers get a copy of the journal and search that copy without a lock.
 */
#include "platform/host/facts/source_notes.h"

#include <atomic>
#include <mutex>

#include "platform/registry_engine/ansi_case.h"

namespace platform::host {
namespace {

std::atomic<bool> noting{false};

struct Journal {
  std::mutex mutex;
  std::vector<SourceNote> notes;
};

Journal& TheJournal() {
  static Journal journal;
  return journal;
}

void Note(std::string_view fact, bool found, std::string text) {
  // Tested before the journal is touched, so while noting is off a call takes no lock.
  if (!noting.load(std::memory_order_relaxed)) return;
  Journal& journal = TheJournal();
  const std::lock_guard lock(journal.mutex);
  journal.notes.push_back({std::string(fact), found, std::move(text)});
}

}  // namespace

void StartNotingSources() { noting = true; }
bool NotingSources() { return noting.load(std::memory_order_relaxed); }

void NoteSource(std::string_view fact, std::string source) { Note(fact, true, std::move(source)); }
void NoteMissing(std::string_view fact, std::string why) { Note(fact, false, std::move(why)); }

std::vector<SourceNote> SourceNotes() {
  Journal& journal = TheJournal();
  const std::lock_guard lock(journal.mutex);
  return journal.notes;
}

// The result points into the caller's vector, so that vector must stay alive and unchanged while
// the pointer is used.
const SourceNote* LastNoteOf(const std::vector<SourceNote>& notes, std::string_view fact) {
  for (auto note = notes.rbegin(); note != notes.rend(); ++note)
    if (engine::AnsiSameText(note->fact, fact)) return &*note;
  return nullptr;
}

std::string RegistryFact(std::string_view key, std::string_view value) {
  return std::string(key) + "\\" + std::string(value);
}

}  // namespace platform::host
