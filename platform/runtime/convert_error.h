// The error the formatting routine and the date-time conversions raise for
// input they cannot convert.
#pragma once

#include <stdexcept>

namespace platform {

class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace platform
