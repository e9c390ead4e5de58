// Writes the facts beyond the published properties: in the plain report as
// "name: value" lines after a blank line, in JSON as one member "facts"
// after the published properties.
#pragma once

#include <span>
#include <string>

#include "tools/machine_facts.h"
#include "tools/report_format.h"

namespace report {

// The facts as "name: value" lines, in this order: the counter's rate and
// whether it is constant; for each processor its core clock, the kernel's
// figures and its throttle counts; memory in bytes. A fact without a source
// has no line. Text values are written through PlainText; in a private
// report every one of `secrets` in them is marked.
std::string PlainFacts(const MachineFacts& facts, Privacy privacy, std::span<const std::string> secrets);

// The same facts as one JSON object (the shape the manual page gives), a
// fact without a source left out.
std::string JsonFacts(const MachineFacts& facts, Privacy privacy, std::span<const std::string> secrets);

// A whole report: `published` as PlainReport or JsonReport wrote it, then
// the facts, apart from it (after a blank line, or as the member "facts"
// of the same JSON object).
std::string WithFacts(const std::string& published, bool json, const MachineFacts& facts, Privacy privacy,
                      std::span<const std::string> secrets);

}  // namespace report
