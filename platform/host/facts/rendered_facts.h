// The facts the host services rendered into their last answers, service by
// service: what the report of sources and the report's further facts read
// after a snapshot, from the services that answered it. A service that
// was not asked, or that is no host service (a scripted one), has rendered
// nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/facts/fact.h"
#include "platform/host/facts/firmware_facts.h"
#include "platform/host/facts/memory_facts.h"
#include "platform/host/facts/printer_facts.h"
#include "platform/registry.h"

namespace platform::host {

// Where a registry value an area rendered came from, or why the area left
// it out; for a value it stored, also the value's type and, for text, the
// text, as stored (what a reader of the value is given).
struct ValueOrigin {
  bool found = false;
  std::string text;
  DWORD type = REG_NONE;  // REG_NONE where the area stored no value
  std::string data;       // a REG_SZ or REG_EXPAND_SZ value's text; empty for other types
};
// By the value's place, "key\\value" (ValuePlace).
using ValueOrigins = std::map<std::string, ValueOrigin, std::less<>>;

inline std::string ValuePlace(std::string_view key, std::string_view value) {
  return std::string(key) + "\\" + std::string(value);
}

// What stands behind a field of a platform call's answer, as the service
// that answered rendered it.
enum class AnswerKind {
  kSource,         // a Linux source gave it
  kMissing,        // its source is missing or unusable on this machine
  kNoCounterpart,  // Linux has nothing that stands for it
  kContract,       // the platform's contract fixes it
};

struct AnswerOrigin {
  AnswerKind kind = AnswerKind::kMissing;
  std::string text;  // the source, or the reason
};
// By the answer's place, "call.field" (platform/answer_places.h).
using AnswerOrigins = std::map<std::string, AnswerOrigin, std::less<>>;

struct RenderedFacts {
  // The system service's last memory status, in full bytes.
  std::optional<MemoryFacts> memory;
  // The registry's firmware area (SystemBiosVersion, SystemBiosDate), and
  // the origin of every value the other areas read so far rendered or left
  // out.
  std::optional<FirmwareFacts> firmware;
  ValueOrigins registryValues;
  // The origin of every answer field the services rendered, by its place:
  // among them the user name, the screen and each drive's.
  AnswerOrigins answers;
  // The spooler's printers, as the fact layer read them.
  std::optional<PrinterFacts> printers;
  // The failures the machine's sources and services met and went on from,
  // "what: why", in the order met (failure_log.h).
  std::vector<std::string> failures;
};

}  // namespace platform::host
