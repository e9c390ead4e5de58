// The report of sources: for every published property, where its value
// came from on the machine, or why it is empty, from the facts the host
// services rendered into their answers (platform/host/facts/) and what the
// platform's contract fixes. `sysinfo-report --sources` prints it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/facts/rendered_facts.h"
#include "sysinfo/brisel_sys_info.h"
#include "tools/report_format.h"

namespace report {

// What stands behind a value.
enum class SourceKind {
  kSource,          // a Linux source of this machine gave it
  kMissing,         // its source is missing or unusable on this machine
  kNoCounterpart,   // Linux has nothing that stands for it
  kContract,        // the platform's contract fixes it (often empty)
  kMeasured,        // measured afresh at each read, or at the snapshot
  kComponent,       // the component's own, no machine fact
};

// The word a report gives a kind: "source", "missing", ...
std::string_view SourceKindName(SourceKind kind);

struct PropertySource {
  std::string_view name;
  sysinfo::PropertyValue value;
  SourceKind kind = SourceKind::kSource;
  std::string detail;  // the source, or the reason
};

// Every published property in published order with its source, from the
// facts the host services rendered for the snapshot. A private
// report hides values as the other reports do, and every hidden text also
// where it stands in a detail.
std::vector<PropertySource> ExplainSources(const sysinfo::TBriselSysInfo& component,
                                           const platform::host::RenderedFacts& rendered,
                                           Privacy privacy = Privacy::kShowAll);
// The same, with the facts `render` gives once the properties were read:
// a property read afresh at each read (cmpIPAddress) is then told from the
// answer its own read was given.
std::vector<PropertySource> ExplainSources(const sysinfo::TBriselSysInfo& component,
                                           const std::function<platform::host::RenderedFacts()>& render,
                                           Privacy privacy = Privacy::kShowAll);

// The failures the host side met and went on from (an area of the registry
// that stopped part-way, a file that would not be read, a priority not put
// back), one text each, in the order met.
std::vector<std::string> HostFailures(const platform::host::RenderedFacts& rendered);

// Plain text: per property its "name: value" line and an indented
// "kind: detail" line; then, after a blank line, the host's failures, if any.
std::string PlainSources(const std::vector<PropertySource>& sources, const std::vector<std::string>& failures);

// One JSON object: "properties", an object of the properties in published
// order, each {"value", "kind", "detail"}; and "failures", a list of texts.
std::string JsonSources(const std::vector<PropertySource>& sources, const std::vector<std::string>& failures);

}  // namespace report
