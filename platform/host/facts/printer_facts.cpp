/*
 * Turns one answer from a CupsSource into a PrinterFacts record. The queues are filtered before
 * the default destination is judged, because a default counts only when at least one queue was
 * kept. Both end as facts that hold a value or a reason.
 */
#include "platform/host/facts/printer_facts.h"

#include <string>
#include <utility>

#include "platform/host/facts/device_uri.h"
#include "platform/host/facts/fact_text.h"

namespace platform::host {

PrinterFacts ReadPrinterFacts(const CupsSource& source) {
  CupsAnswer answer = source.Ask();
  PrinterFacts facts;
  facts.server = std::move(answer.server);
  facts.answered = answer.reached;
  if (!answer.reached) {
    // Returning here leaves defaultQueue unset, which differs from the Missing fact recorded when
    // a server answers without a default.
    facts.queues = Fact<std::vector<PrintQueue>>::Missing("no CUPS server answers");
    return facts;
  }
  std::vector<PrintQueue> queues;
  for (const CupsQueue& queue : answer.queues)
    if (!queue.name.empty() && IsPlainText(queue.name))
      queues.push_back({.name = queue.name, .deviceUri = DeviceUriWithoutCredentials(queue.deviceUri)});
  // Without queues there is no printer for a default to name.
  const bool named = !queues.empty() && !answer.defaultQueue.empty() && IsPlainText(answer.defaultQueue);
  facts.defaultQueue = named ? Fact<std::string>::Found(answer.defaultQueue,
                                                        "CUPS: the default destination " + answer.defaultQueue)
                             : Fact<std::string>::Missing("CUPS names no default destination");
  if (queues.empty()) {
    facts.queues = Fact<std::vector<PrintQueue>>::Missing("the CUPS server knows no print queue");
    return facts;
  }
  // The count must be taken before the next statement moves the list away.
  const std::string origin = "CUPS: " + std::to_string(queues.size()) + " queues";
  facts.queues = Fact<std::vector<PrintQueue>>::Found(std::move(queues), origin);
  return facts;
}

}  // namespace platform::host
