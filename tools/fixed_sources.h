// What the report of sources tells without a fact a host service rendered:
// the component's own properties and what it measures or fixes by itself,
// what it says of a call no host service answered, and how a property
// read from both a call's answer and a registry value joins the two.
// Plain data, read by the generic look-up in sources_report.cpp.
#pragma once

#include <string_view>

#include "platform/answer_places.h"
#include "platform/registry_names.h"
#include "tools/sources_report.h"

namespace report {

// A property the component fills by itself. Where it rests on a call's
// answer (its answer place, platform/answer_places.h) that a host service
// rendered as not from its source, it is told as `unanswered` and that
// answer's reason.
struct ComponentSource {
  std::string_view property;
  SourceKind kind;
  std::string_view text;
  SourceKind unansweredKind = SourceKind::kMissing;
  std::string_view unanswered = {};
};

inline constexpr ComponentSource kComponentSources[] = {
    {"Name", SourceKind::kComponent, "the component's name, given by its owner"},
    {"Tag", SourceKind::kComponent, "a number for the component's owner"},
    {"About", SourceKind::kComponent, "the component's own text"},
    // Each read asks anew, after the snapshot's facts were rendered.
    {"cmpIPAddress", SourceKind::kMeasured, "the resolver, asked for this host's name at each read (gethostbyname)"},
    {"cmpLastBoot", SourceKind::kMeasured,
     "the local time less the time since the machine started (the time-stamp counter's count), at the snapshot",
     SourceKind::kMeasured, "the time-stamp counter's count at the snapshot, less from the clock: "},
    {"cmpBootTime", SourceKind::kMeasured, "the time-stamp counter's count since the machine started, at the snapshot"},
    {"cpuSpeed", SourceKind::kMeasured, "the time-stamp counter across a 50 ms sleep, at each read"},
    {"monName", SourceKind::kContract,
     "only the 95/98 family reads the monitor's name; the NT family leaves it empty"},
    {"dskSign", SourceKind::kComponent, "the selected drive: C unless the owner selects another"},
    {"biosExtendedInfo", SourceKind::kContract, "the NT family has no extended BIOS text: always empty there"},
};

// What a call's answer place tells where no host service rendered it: the
// call was not made, or a scripted service answered it.
struct UnansweredCall {
  std::string_view call;
  std::string_view text;
};

inline constexpr UnansweredCall kUnansweredCalls[] = {
    {platform::answers::kGlobalMemoryStatus, "the snapshot did not ask for the memory status"},
    {platform::answers::kGetSystemInfo, "the system information was not asked"},
    {platform::answers::kGetVersionEx, "the version was not asked"},
    {platform::answers::kGetUserName, "the user name was not asked; the component then shows .Default"},
    {platform::answers::kGetDeviceCaps, "the screen was not asked"},
    {platform::answers::kGetDriveType, "the drives were not listed"},
    {platform::answers::kGetDiskFreeSpace, "no drive was selected"},
    {platform::answers::kGetVolumeInformation, "no drive was selected"},
    // A scripted loader holds none of this process's shared objects.
    {platform::answers::kGetModuleHandle, "dsetup.dll is not loaded in this process"},
};

// How a property's registry value (platform/registry_names.h) and its
// call's answer are told together.
enum class Joining {
  // The value where its area rendered it; else, for a value the snapshot
  // got all the same, the call it then asked: "answer (between value tail".
  kValueElseAnswer,
  // The call first; where it did not answer from its source, "answer
  // between value", of the value's kind.
  kAnswerThenValue,
  // A value naming a file, where the property stays empty: of a file that
  // has no counterpart of what the snapshot asks of it (the version
  // service's answer about the file), "lead value between answer"; of
  // another reason, "value: answer".
  kValueNamesFile,
};

struct JoinedSource {
  std::string_view property;
  Joining joining;
  std::string_view lead;
  std::string_view between;
  std::string_view tail = {};
};

inline constexpr JoinedSource kJoinedSources[] = {
    {"cmpName", Joining::kValueElseAnswer, "", " (the name call, as ", ")"},
    {"drxVersion", Joining::kAnswerThenValue, "", ", and "},
    {"dbODBCVersion", Joining::kValueNamesFile, "the driver manager ", " is a Linux library: "},
};

}  // namespace report
