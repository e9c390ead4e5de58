// The answer places on this machine: every answer field a published
// property is read from is rendered, by the host service that answers its
// call, under the place the report of sources looks it up by, so that a
// place named one way in the table and another in its service is found
// missing here.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/answer_places.h"
#include "platform/host/machine/rooted_host_machine.h"
#include "platform/system.h"
#include "sysinfo/brisel_sys_info.h"

namespace {

using namespace platform;

TEST(AnswerPlaces, EveryPlaceIsRenderedByTheHostServiceThatAnswersItsCall) {
  const sysinfo::TBriselSysInfo component(nullptr);
  // Asked at each read rather than by the snapshot, and only where the
  // registry holds no computer name.
  (void)component.cmpIPAddress();
  char name[256] = {};
  DWORD size = sizeof name;
  (void)GetComputerNameA(name, &size);
  const host::RenderedFacts rendered = host::HostRenderedFacts();
  for (const answers::PropertyAnswerPlace& place : answers::kPropertyAnswerPlaces) {
    std::string argument;
    if (place.argument == answers::Argument::kSelectedDrive) argument = std::string(1, component.dskSign()) + ":\\";
    if (place.argument == answers::Argument::kSetupModule) argument = answers::kSetupLibrary;
    const std::string where = answers::AnswerPlace(place.call, place.field, argument);
    EXPECT_EQ(rendered.answers.count(where), 1u) << place.property << ": " << where << " was not rendered";
  }
}

}  // namespace
