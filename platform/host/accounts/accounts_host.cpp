#include "platform/host/accounts/accounts_host.h"

#include "platform/host/facts/user_account.h"
#include "platform/host/host_services.h"
#include "platform/host/kernel/last_error.h"
#include "platform/host/kernel/name_buffer.h"

namespace platform {

AccountServices& HostAccounts() { return host::HostAccountsOfThisMachine(); }

namespace host {

BOOL HostAccountServices::GetUserNameA(char* buffer, DWORD* size) {
  Fact<std::string> name = EffectiveUserName();
  {
    const std::lock_guard lock(mutex_);
    rendered_ = name;
  }
  if (!name.value) return FailWith(ERROR_NONE_MAPPED);
  return CopyName(*name.value, buffer, size, CopiedLength::kWithZero, ERROR_INSUFFICIENT_BUFFER);
}

std::optional<Fact<std::string>> HostAccountServices::RenderedUserName() const {
  const std::lock_guard lock(mutex_);
  return rendered_;
}

HostAccountServices& HostAccountsOfThisMachine() {
  static HostAccountServices services;
  return services;
}

}  // namespace host
}  // namespace platform
