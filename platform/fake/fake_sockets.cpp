/*
 * Plays the sockets library from scripted names and addresses. WSAStartup and WSACleanup move a
 * count of starts, and the two host calls fail while it is zero. Failures other than start-up's
 * leave their code for WSAGetLastError.
 */
#include "platform/fake/fake_sockets.h"

#include <cstdio>
#include <cstring>

namespace platform::fake {

int FakeSocketServices::Fail(int error) {
  lastError_ = error;
  return SOCKET_ERROR;
}

int FakeSocketServices::WSAStartup(WORD versionRequested, WSADATA* data) {
  calls.push_back("WSAStartup(" + std::to_string(versionRequested) + ")");
  // A start-up error is returned directly rather than through the last error, and the count stays
  // as it was.
  if (startupError != 0) return startupError;
  if (data == nullptr) return WSAEFAULT;
  *data = WSADATA{};
  data->wVersion = versionRequested;
  data->wHighVersion = MAKEWORD(2, 2);
  ++startsInForce;
  return 0;
}

int FakeSocketServices::WSACleanup() {
  calls.push_back("WSACleanup");
  if (startsInForce == 0) return Fail(WSANOTINITIALISED);
  --startsInForce;
  return 0;
}

int FakeSocketServices::gethostname(char* name, int nameLength) {
  calls.push_back("gethostname(" + std::to_string(nameLength) + ")");
  if (startsInForce == 0) return Fail(WSANOTINITIALISED);
  // The negative test must come before the cast, which would turn -1 into a huge size.
  // "velmar-test" needs 12 bytes with its zero.
  if (name == nullptr || nameLength < 0 || hostName.size() + 1 > static_cast<std::size_t>(nameLength))
    return Fail(WSAEFAULT);
  std::memcpy(name, hostName.c_str(), hostName.size() + 1);
  return 0;
}

hostent* FakeSocketServices::gethostbyname(const char* name) {
  calls.push_back(std::string("gethostbyname(") + (name != nullptr ? name : "null") + ")");
  if (startsInForce == 0) {
    Fail(WSANOTINITIALISED);
    return nullptr;
  }
  const auto found = name != nullptr ? hosts.find(name) : hosts.end();
  if (found == hosts.end()) {
    Fail(WSAHOST_NOT_FOUND);
    return nullptr;
  }
  // The entry handed out points into these members, so the next successful lookup overwrites it.
  // The addresses are copied before pointers to them are taken, and a null pointer ends the list.
  entryName_ = found->first;
  entryAddresses_ = found->second;
  entryList_.clear();
  for (Address& address : entryAddresses_) entryList_.push_back(reinterpret_cast<char*>(address.data()));
  entryList_.push_back(nullptr);
  entry_ = hostent{entryName_.data(), noAliases_, 2, 4, entryList_.data()};
  return &entry_;
}

char* FakeSocketServices::inet_ntoa(in_addr address) {
  BYTE bytes[4];
  std::memcpy(bytes, &address.s_addr, sizeof bytes);
  std::snprintf(text_, sizeof text_, "%u.%u.%u.%u", unsigned{bytes[0]}, unsigned{bytes[1]}, unsigned{bytes[2]},
                unsigned{bytes[3]});
  calls.push_back(std::string("inet_ntoa(") + text_ + ")");
  return text_;
}

}  // namespace platform::fake
