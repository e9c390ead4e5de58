// The user name on this machine: the effective user's, from the user
// database (facts/user_account.h).
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "platform/accounts.h"
#include "platform/host/facts/fact.h"

namespace platform::host {

class HostAccountServices final : public AccountServices {
 public:
  BOOL GetUserNameA(char* buffer, DWORD* size) override;

  // The user name the last call was rendered from; nothing before the first.
  std::optional<Fact<std::string>> RenderedUserName() const;

 private:
  mutable std::mutex mutex_;
  std::optional<Fact<std::string>> rendered_;
};

// This machine's account services, the ones HostAccounts() answers with.
HostAccountServices& HostAccountsOfThisMachine();

}  // namespace platform::host
