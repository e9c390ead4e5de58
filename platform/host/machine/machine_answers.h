// The origins every host service of a machine rendered for its answers,
// gathered for the report of sources: a service that renders none (a
// scripted one) adds nothing.
#pragma once

#include "platform/host/facts/rendered_facts.h"
#include "platform/machine.h"

namespace platform::host {

void AddRenderedAnswers(const Machine& machine, AnswerOrigins& answers);

}  // namespace platform::host
