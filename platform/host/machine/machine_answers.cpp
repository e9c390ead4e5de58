#include "platform/host/machine/machine_answers.h"

#include "platform/accounts.h"
#include "platform/display.h"
#include "platform/drives.h"
#include "platform/firmware.h"
#include "platform/host/facts/rendered_answers.h"
#include "platform/kernel.h"
#include "platform/local_clock.h"
#include "platform/modules.h"
#include "platform/multimedia.h"
#include "platform/power.h"
#include "platform/processor.h"
#include "platform/regional.h"
#include "platform/registry.h"
#include "platform/sockets.h"
#include "platform/spooler.h"
#include "platform/system.h"
#include "platform/version.h"

namespace platform::host {
namespace {

template <typename Service>
void AddAnswersOf(const Service* service, AnswerOrigins& answers) {
  if (const auto* answering = dynamic_cast<const AnsweringService*>(service)) answering->Answers().AddTo(answers);
}

}  // namespace

void AddRenderedAnswers(const Machine& machine, AnswerOrigins& answers) {
  AddAnswersOf(machine.kernel, answers);
  AddAnswersOf(machine.processor, answers);
  AddAnswersOf(machine.regional, answers);
  AddAnswersOf(machine.clock, answers);
  AddAnswersOf(machine.registry, answers);
  AddAnswersOf(machine.version, answers);
  AddAnswersOf(machine.modules, answers);
  AddAnswersOf(machine.firmware, answers);
  AddAnswersOf(machine.drives, answers);
  AddAnswersOf(machine.sockets, answers);
  AddAnswersOf(machine.system, answers);
  AddAnswersOf(machine.accounts, answers);
  AddAnswersOf(machine.display, answers);
  AddAnswersOf(machine.multimedia, answers);
  AddAnswersOf(machine.spooler, answers);
  AddAnswersOf(machine.power, answers);
}

}  // namespace platform::host
