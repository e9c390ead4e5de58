// The user name on this machine. Not yet wired to its source.
#include "platform/host/host_services.h"

namespace platform {
namespace {

class HostAccountServices final : public AccountServices {
 public:
  BOOL GetUserNameA(char*, DWORD*) override { return 0; }
};

}  // namespace

AccountServices& HostAccounts() {
  static HostAccountServices services;
  return services;
}

}  // namespace platform
