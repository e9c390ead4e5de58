/*
 * Copies a name only after the arguments and capacity have passed, so a failing call leaves the
 * buffer untouched.
 */
#include "platform/host/kernel/name_buffer.h"

#include <cstring>

#include "platform/host/kernel/last_error.h"

namespace platform::host {

BOOL CopyName(std::string_view name, char* buffer, DWORD* size, CopiedLength length, DWORD overflowError) {
  if (size == nullptr || (buffer == nullptr && *size != 0)) return FailWith(ERROR_INVALID_PARAMETER);
  const DWORD needed = static_cast<DWORD>(name.size() + 1);
  // Even an empty name needs 1, so a null buffer of size 0 ends here, before the copy.
  if (*size < needed) {
    *size = needed;
    return FailWith(overflowError);
  }
  std::memcpy(buffer, name.data(), name.size());
  buffer[name.size()] = '\0';
  *size = length == CopiedLength::kWithZero ? needed : needed - 1;
  return 1;
}

}  // namespace platform::host
