/*
 * Keeps one error code per thread, which FailWith overwrites and LastError reads without clearing.
 */
#include "platform/host/kernel/last_error.h"

namespace platform::host {
namespace {

thread_local DWORD lastError = ERROR_SUCCESS;

}  // namespace

DWORD LastError() { return lastError; }

BOOL FailWith(DWORD error) {
  lastError = error;
  return 0;
}

}  // namespace platform::host
