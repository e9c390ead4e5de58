// The account services of the security library: the name of the user the
// process runs for.
#pragma once

#include "platform/machine.h"
#include "platform/win32_types.h"

namespace platform {

class AccountServices {
 public:
  virtual ~AccountServices() = default;

  // `size` holds the buffer's capacity in characters, terminating zero
  // included. On success it receives the number of characters copied, the
  // zero included; a name that does not fit fails with
  // ERROR_INSUFFICIENT_BUFFER, writes nothing and sets `size` to the
  // capacity needed.
  virtual BOOL GetUserNameA(char* buffer, DWORD* size) = 0;
};

inline AccountServices& Accounts() { return *CurrentMachine().accounts; }

inline BOOL GetUserNameA(char* buffer, DWORD* size) { return Accounts().GetUserNameA(buffer, size); }

}  // namespace platform
