// A scriptable stand-in for the sockets library: start-up, host name, host
// lookup, address text and clean-up, with a count of the starts in force.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "platform/sockets.h"

namespace platform::fake {

class FakeSocketServices final : public SocketServices {
 public:
  using Address = std::array<BYTE, 4>;  // in the order written: {192, 168, 1, 7}

  // WSAStartup answers this; non-zero makes every start-up fail.
  int startupError = 0;
  // The local host name; one of 64 characters or more does not fit the
  // component's buffer.
  std::string hostName = "velmar-test";
  // The addresses each name resolves to, in the resolver's order; a name not
  // listed cannot be looked up.
  std::map<std::string, std::vector<Address>> hosts;

  // Successful start-ups not yet cleaned up.
  int startsInForce = 0;
  // "WSAStartup(257)", "gethostname(64)", "gethostbyname(velmar-test)",
  // "inet_ntoa(10.0.0.1)", "WSACleanup" in the order made.
  std::vector<std::string> calls;

  int WSAStartup(WORD versionRequested, WSADATA* data) override;
  int WSACleanup() override;
  int WSAGetLastError() override { return lastError_; }
  int gethostname(char* name, int nameLength) override;
  hostent* gethostbyname(const char* name) override;
  char* inet_ntoa(in_addr address) override;

 private:
  int Fail(int error);

  int lastError_ = 0;
  // The storage behind the last host entry and address text handed out.
  std::string entryName_;
  std::vector<Address> entryAddresses_;
  std::vector<char*> entryList_;
  char* noAliases_[1] = {nullptr};
  hostent entry_{};
  char text_[16] = {};
};

}  // namespace platform::fake
