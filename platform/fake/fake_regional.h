// A scriptable stand-in for regional settings: the user's decimal separator,
// date and time formats and the names of days and months.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/regional.h"

namespace platform::fake {

class FakeRegionalSettings final : public RegionalSettings {
 public:
  FakeRegionalSettings();

  // The text of each setting the machine answers; a setting missing here is
  // not answered. Starts as a machine set up for the United States: ".",
  // "M/d/yyyy", "h:mm:ss tt", "AM", "PM" and the English names.
  std::map<LCTYPE, std::string> settings;

  // The settings asked for, in order.
  std::vector<LCTYPE> queries;

  int GetLocaleInfoA(LCID locale, LCTYPE type, char* data, int capacity) override;
};

}  // namespace platform::fake
