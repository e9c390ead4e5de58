#include "platform/host/registry/registry_areas.h"

namespace platform::host {

void ValueFrom(ValueOrigins& origins, std::string_view key, std::string_view value, std::string source) {
  ValueOrigin origin;
  origin.found = true;
  origin.text = std::move(source);
  origins[ValuePlace(key, value)] = std::move(origin);
}

void ValueMissing(ValueOrigins& origins, std::string_view key, std::string_view value, std::string why) {
  ValueOrigin origin;
  origin.text = std::move(why);
  origins[ValuePlace(key, value)] = std::move(origin);
}

}  // namespace platform::host
