// The user name on this machine: the effective user's, from the user
// database.
#include "platform/host/host_services.h"
#include "platform/host/kernel/last_error.h"
#include "platform/host/kernel/name_buffer.h"
#include "platform/host/facts/user_account.h"

namespace platform {
namespace {

class HostAccountServices final : public AccountServices {
 public:
  BOOL GetUserNameA(char* buffer, DWORD* size) override {
    const auto name = host::EffectiveUserName();
    if (!name) return host::FailWith(host::ERROR_NONE_MAPPED);
    return host::CopyName(*name, buffer, size, host::CopiedLength::kWithZero, ERROR_INSUFFICIENT_BUFFER);
  }
};

}  // namespace

AccountServices& HostAccounts() {
  static HostAccountServices services;
  return services;
}

}  // namespace platform
