#include "tools/sources_report.h"

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <variant>

#include "platform/answer_places.h"
#include "platform/host/facts/registry_places.h"
#include "sysinfo/property_table.h"
#include "tools/fixed_sources.h"

namespace report {
namespace {

namespace reg = platform::reg;

// What a rule returns. The detail is still unmarked at this point; ExplainSources hides the
// identifying texts in it afterwards.
struct Explanation {
  SourceKind kind;
  std::string detail;
};

// A registry value as the report names it: HKEY_LOCAL_MACHINE\KEY "value",
// a name that varies by machine in angle brackets.
std::string RegistryPlace(std::string_view key, std::string_view valueName) {
  // The star is replaced by its position from the end. "*\Device0" is 9 characters long, so the
  // star stands 9 from the end in the first case, and it is the last character in the second.
  std::string place = "HKEY_LOCAL_MACHINE\\" + std::string(key);
  if (place.ends_with("\\Services\\*\\Device0")) place.replace(place.size() - 9, 1, "<driver>");
  if (place.ends_with("\\Enum\\*")) place.replace(place.size() - 1, 1, "<device>");
  return place + " \"" + std::string(valueName) + "\"";
}

// What a property is called in a sentence: its name without the group it
// belongs to, "copyright" for biosCopyright.
std::string PropertyNoun(std::string_view property) {
  std::size_t group = 0;
  while (group < property.size() && property[group] >= 'a' && property[group] <= 'z') ++group;
  std::string noun(property.substr(group));
  if (!noun.empty() && noun[0] >= 'A' && noun[0] <= 'Z') noun[0] = static_cast<char>(noun[0] - 'A' + 'a');
  return noun;
}

// What a property's explanation is made from.
struct Context {
  const platform::host::RenderedFacts& rendered;
  std::string_view property;
  const sysinfo::PropertyValue& value;
  char selectedDrive;  // dskSign

  bool Empty() const {
    if (const auto* text = std::get_if<std::string>(&value)) return text->empty();
    return false;
  }
  // A registry value: absent on every Linux machine, with the reason, or as
  // its area rendered it, where the area was read.
  Explanation Registry(std::string_view key, std::string_view valueName) const {
    const std::string path = RegistryPlace(key, valueName);
    if (const auto* absent = platform::host::FindAbsentValue(key, valueName))
      return {SourceKind::kNoCounterpart, path + " is absent: " + std::string(absent->reason)};
    const platform::host::ValueOrigin* origin = RenderedValue(key, valueName);
    if (origin == nullptr) return {SourceKind::kMissing, path + " is absent: the snapshot did not reach " + path};
    if (origin->found) return {SourceKind::kSource, origin->text + " (" + path + ")"};
    return {SourceKind::kMissing, path + " is absent: " + origin->text};
  }
  const platform::host::ValueOrigin* RenderedValue(std::string_view key, std::string_view valueName) const {
    const auto found = rendered.registryValues.find(platform::host::ValuePlace(key, valueName));
    return found == rendered.registryValues.end() ? nullptr : &found->second;
  }

  // The origin the version service rendered for the file a value names,
  // as the value holds it; null where none did.
  const platform::host::AnswerOrigin* FileAnswer(const reg::PropertyValuePlace& place) const {
    const platform::host::ValueOrigin* origin = RenderedValue(place.key, place.value);
    if (origin == nullptr || origin->data.empty()) return nullptr;
    const auto found = rendered.answers.find(
        platform::answers::AnswerPlace(platform::answers::kGetFileVersionInfoSize, platform::answers::kResult, origin->data));
    return found == rendered.answers.end() ? nullptr : &found->second;
  }

  // The origin a host service rendered for an answer place; null where
  // none did.
  const platform::host::AnswerOrigin* RenderedAnswer(const platform::answers::PropertyAnswerPlace& place) const {
    std::string argument;
    if (place.argument == platform::answers::Argument::kSelectedDrive) argument = std::string(1, selectedDrive) + ":\\";
    if (place.argument == platform::answers::Argument::kSetupModule) argument = platform::answers::kSetupLibrary;
    const auto found = rendered.answers.find(platform::answers::AnswerPlace(place.call, place.field, argument));
    return found == rendered.answers.end() ? nullptr : &found->second;
  }

  // A published property's answer field, as the service that answered
  // rendered it; where none did, what that tells of the call.
  Explanation Answer(const platform::answers::PropertyAnswerPlace& place) const {
    if (const auto* origin = RenderedAnswer(place)) return {KindOf(origin->kind), origin->text};
    for (const UnansweredCall& call : kUnansweredCalls)
      if (call.call == place.call) return {SourceKind::kMissing, std::string(call.text)};
    return {SourceKind::kMissing, "the snapshot's " + std::string(place.call) + " was not answered by a host service"};
  }

  static SourceKind KindOf(platform::host::AnswerKind kind) {
    switch (kind) {
      case platform::host::AnswerKind::kSource: return SourceKind::kSource;
      case platform::host::AnswerKind::kMissing: return SourceKind::kMissing;
      case platform::host::AnswerKind::kNoCounterpart: return SourceKind::kNoCounterpart;
      case platform::host::AnswerKind::kContract: return SourceKind::kContract;
    }
    return SourceKind::kMissing;
  }

  // A published property's registry value, as the snapshot reads it: where
  // another value names its key, that one first.
  Explanation Place(const reg::PropertyValuePlace& place) const {
    if (!place.namingKey.empty()) {
      Explanation naming = Registry(place.namingKey, place.namingValue);
      if (naming.kind != SourceKind::kSource) return naming;
    }
    return Registry(place.key, place.value);
  }

  // A published property's registry value, where the snapshot cannot read
  // the value as its area stored it: the property then stays empty, as the
  // platform's contract has it.
  Explanation Value(const reg::PropertyValuePlace& place) const {
    Explanation placed = Place(place);
    if (placed.kind != SourceKind::kSource || !Empty()) return placed;
    const platform::host::ValueOrigin* stored = RenderedValue(place.key, place.value);
    if (stored == nullptr || stored->type == platform::REG_NONE || reg::ReadingTakes(place.reading, stored->type))
      return placed;
    return {SourceKind::kContract, std::string(place.value) + " holds " + placed.detail + " as " +
                                       std::string(reg::TypeText(stored->type)) +
                                       ", as the NT family keeps it; the snapshot reads it as " +
                                       std::string(reg::ReadingText(place.reading)) + " only, so the " +
                                       PropertyNoun(property) + " stays empty"};
  }

  // A property the component fills by itself, unless the answer it rests
  // on was rendered as not from its source.
  Explanation Own(const ComponentSource& own, const platform::answers::PropertyAnswerPlace* place) const {
    const platform::host::AnswerOrigin* answer = place != nullptr ? RenderedAnswer(*place) : nullptr;
    if (answer != nullptr && answer->kind != platform::host::AnswerKind::kSource)
      return {own.unansweredKind, std::string(own.unanswered) + answer->text};
    return {own.kind, std::string(own.text)};
  }

  // A property read from both a registry value and a call's answer.
  Explanation Joined(const JoinedSource& joined, const reg::PropertyValuePlace& valuePlace,
                     const platform::answers::PropertyAnswerPlace* place) const {
    const auto told = [&](SourceKind kind, const std::string& first, const std::string& second) {
      return Explanation{kind, std::string(joined.lead) + first + std::string(joined.between) + second +
                                   std::string(joined.tail)};
    };
    switch (joined.joining) {
      case Joining::kValueElseAnswer: {
        Explanation placed = Place(valuePlace);
        const platform::host::AnswerOrigin* answer = place != nullptr ? RenderedAnswer(*place) : nullptr;
        if (placed.kind == SourceKind::kSource || Empty() || answer == nullptr) return placed;
        return told(KindOf(answer->kind), answer->text, placed.detail);
      }
      case Joining::kAnswerThenValue: {
        if (place == nullptr) return Place(valuePlace);
        Explanation answered = Answer(*place);
        if (answered.kind == SourceKind::kSource) return answered;
        Explanation placed = Place(valuePlace);
        return told(placed.kind, answered.detail, placed.detail);
      }
      case Joining::kValueNamesFile: {
        Explanation placed = Value(valuePlace);
        const platform::host::AnswerOrigin* answer = FileAnswer(valuePlace);
        if (placed.kind != SourceKind::kSource || !Empty() || answer == nullptr ||
            answer->kind == platform::host::AnswerKind::kSource)
          return placed;
        if (answer->kind != platform::host::AnswerKind::kNoCounterpart)
          return {KindOf(answer->kind), placed.detail + ": " + answer->text};
        return told(SourceKind::kNoCounterpart, placed.detail, answer->text);
      }
    }
    return Place(valuePlace);
  }
};

template <typename Entry, std::size_t N>
const Entry* FindEntry(const Entry (&entries)[N], std::string_view property) {
  for (const Entry& entry : entries)
    if (entry.property == property) return &entry;
  return nullptr;
}

// A property's origin: the component's own, or as the host services
// rendered the answer field (platform/answer_places.h) or the registry
// value (platform/registry_names.h) it is read from.
std::optional<Explanation> Explain(const Context& c) {
  const std::string_view property = c.property;
  const platform::answers::PropertyAnswerPlace* answer = platform::answers::FindPropertyAnswerPlace(property);
  if (const auto* own = FindEntry(kComponentSources, property)) return c.Own(*own, answer);
  const reg::PropertyValuePlace* place = reg::FindPropertyValuePlace(property);
  if (const auto* joined = FindEntry(kJoinedSources, property); joined != nullptr && place != nullptr)
    return c.Joined(*joined, *place, answer);
  if (answer != nullptr) return c.Answer(*answer);
  if (place != nullptr) return c.Value(*place);
  return std::nullopt;
}

}  // namespace

// Both report formats write these texts, so changing one changes the output that readers or
// scripts see.
std::string_view SourceKindName(SourceKind kind) {
  switch (kind) {
    case SourceKind::kSource: return "source";
    case SourceKind::kMissing: return "missing";
    case SourceKind::kNoCounterpart: return "no Linux counterpart";
    case SourceKind::kContract: return "the platform's contract";
    case SourceKind::kMeasured: return "measured";
    case SourceKind::kComponent: return "the component's own";
  }
  return "source";
}

std::vector<PropertySource> ExplainSources(const sysinfo::TBriselSysInfo& component,
                                           const platform::host::RenderedFacts& rendered, Privacy privacy) {
  return ExplainSources(component, [&] { return rendered; }, privacy);
}

std::vector<PropertySource> ExplainSources(const sysinfo::TBriselSysInfo& component,
                                           const std::function<platform::host::RenderedFacts()>& render,
                                           Privacy privacy) {
  std::vector<std::string> secrets;
  std::vector<PropertySource> sources;
  std::vector<ReportedProperty> properties = ReadProperties(component, privacy, &secrets);
  const platform::host::RenderedFacts rendered = render();
  // The drive whose facts the drive properties show.
  char selectedDrive = 0;
  for (const ReportedProperty& property : properties)
    if (property.name == "dskSign") selectedDrive = sysinfo::PropertyValueText(property.value).c_str()[0];
  for (ReportedProperty& property : properties) {
    PropertySource source{property.name, std::move(property.value), SourceKind::kMissing, "no source is known"};
    if (const auto explained = Explain(Context{rendered, source.name, source.value, selectedDrive})) {
      source.kind = explained->kind;
      source.detail = secrets.empty() ? explained->detail : WithSecretsMarked(explained->detail, secrets);
    }
    sources.push_back(std::move(source));
  }
  return sources;
}

std::vector<std::string> HostFailures(const platform::host::RenderedFacts& rendered) { return rendered.failures; }

std::string PlainSources(const std::vector<PropertySource>& sources, const std::vector<std::string>& failures) {
  std::string out;
  for (const PropertySource& source : sources) {
    // Each property takes two lines, the value and below it the indented source. Both texts go
    // through PlainText, so a line end inside one cannot start a line of its own.
    out += std::string(source.name) + ": " + PlainText(sysinfo::PropertyValueText(source.value)) + "\n";
    out += "  " + std::string(SourceKindName(source.kind)) + ": " + PlainText(source.detail) + "\n";
  }
  // Without failures the whole section is left out, heading included; the JSON form keeps an empty
  // list instead.
  if (!failures.empty()) {
    out += "\nfailures the host went on from:\n";
    for (const std::string& failure : failures) out += "  " + PlainText(failure) + "\n";
  }
  return out;
}

std::string JsonSources(const std::vector<PropertySource>& sources, const std::vector<std::string>& failures) {
  std::string out = "{\n  \"properties\": {";
  const char* separator = "\n    ";
  for (const PropertySource& source : sources) {
    // One property becomes, for example, "cpuLevel": {"value": 6, "kind": "source", "detail":
    // "..."}, with the value in its own JSON type.
    out += separator + JsonString(std::string(source.name)) + ": {\"value\": " + JsonValue(source.value) +
           ", \"kind\": " + JsonString(std::string(SourceKindName(source.kind))) +
           ", \"detail\": " + JsonString(source.detail) + "}";
    separator = ",\n    ";
  }
  out += "\n  },\n  \"failures\": [";
  // Must be set again, because the loop above has left a comma in it and the list would otherwise
  // begin with one.
  separator = "\n    ";
  for (const std::string& failure : failures) {
    out += separator + JsonString(failure);
    separator = ",\n    ";
  }
  // An empty list closes right after its bracket as [], while a filled one closes on a line of its
  // own.
  out += failures.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return out;
}

}  // namespace report
