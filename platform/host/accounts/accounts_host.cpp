#include "platform/host/accounts/accounts_host.h"

#include "platform/answer_places.h"
#include "platform/host/facts/user_account.h"
#include "platform/host/host_services.h"
#include "platform/host/kernel/last_error.h"
#include "platform/host/kernel/name_buffer.h"

namespace platform {

AccountServices& HostAccounts() { return host::HostAccountsOfThisMachine(); }

namespace host {

namespace answers = platform::answers;

BOOL HostAccountServices::GetUserNameA(char* buffer, DWORD* size) {
  const Fact<std::string> name = EffectiveUserName();
  const std::string place = answers::AnswerPlace(answers::kGetUserName, answers::kNameBuffer);
  if (!name.value) {
    // The component shows a name of its own for a call that fails.
    Render(place, AnswerKind::kMissing, name.origin + "; the component then shows .Default");
    return FailWith(ERROR_NONE_MAPPED);
  }
  RenderFrom(place, name);
  return CopyName(*name.value, buffer, size, CopiedLength::kWithZero, ERROR_INSUFFICIENT_BUFFER);
}

HostAccountServices& HostAccountsOfThisMachine() {
  static HostAccountServices services;
  return services;
}

}  // namespace host
}  // namespace platform
