// The user name on this machine: the effective user's, from the user
// database (facts/user_account.h).
#pragma once

#include "platform/accounts.h"
#include "platform/host/facts/rendered_answers.h"

namespace platform::host {

class HostAccountServices final : public AccountServices, public AnsweringService {
 public:
  BOOL GetUserNameA(char* buffer, DWORD* size) override;
};

// This machine's account services, the ones HostAccounts() answers with.
HostAccountServices& HostAccountsOfThisMachine();

}  // namespace platform::host
