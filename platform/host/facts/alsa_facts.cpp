#include "platform/host/facts/alsa_facts.h"

#include <string>

namespace platform::host {

AlsaFacts ReadAlsaFacts(const AlsaSource& source) {
  AlsaFacts facts;
  facts.machine = source.Read();
  const std::size_t count = facts.machine.cards.size();
  if (const auto why = source.WhyUnanswered())
    facts.cards = Fact<std::size_t>::Missing(*why);
  else if (count == 0)
    facts.cards = Fact<std::size_t>::Missing("ALSA lists no sound card");
  else
    facts.cards = Fact<std::size_t>::Found(
        count, "ALSA: " + std::to_string(count) + " cards, the first " + facts.machine.cards.front().name);
  return facts;
}

}  // namespace platform::host
