// The data model's basic types.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

namespace sysinfo {

using Integer = std::int32_t;
using Word = std::uint16_t;
using Extended = long double;
using Boolean = bool;
using Char = char;
// 8-bit text in the system's code page; unset and empty text are the same value.
using String = std::string;

static_assert(std::numeric_limits<Extended>::digits == 64, "Extended must be the 80-bit format");

}  // namespace sysinfo
