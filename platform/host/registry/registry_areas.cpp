#include "platform/host/registry/registry_areas.h"

namespace platform::host {

void ValueFrom(ValueOrigins& origins, std::string_view key, std::string_view value, std::string source) {
  origins[ValuePlace(key, value)] = {true, std::move(source)};
}

void ValueMissing(ValueOrigins& origins, std::string_view key, std::string_view value, std::string why) {
  origins[ValuePlace(key, value)] = {false, std::move(why)};
}

}  // namespace platform::host
