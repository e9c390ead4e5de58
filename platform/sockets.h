// The sockets library: start-up, host name, host lookup, address text and
// clean-up.
//
// These names live in namespace platform only: the system's own headers
// declare gethostname, hostent and inet_ntoa in the global namespace, and
// this header never includes them.
#pragma once

#include "platform/machine.h"
#include "platform/win32_types.h"

namespace platform {

inline constexpr int SOCKET_ERROR = -1;
inline constexpr int WSADESCRIPTION_LEN = 256;
inline constexpr int WSASYS_STATUS_LEN = 128;

// Error codes of WSAStartup and WSAGetLastError.
inline constexpr int WSAEFAULT = 10014;  // a buffer too small for the answer
inline constexpr int WSAEINVAL = 10022;
inline constexpr int WSAVERNOTSUPPORTED = 10092;  // no supported version at or below the one asked for
inline constexpr int WSANOTINITIALISED = 10093;   // no successful WSAStartup is in force
inline constexpr int WSAHOST_NOT_FOUND = 11001;
inline constexpr int WSATRY_AGAIN = 11002;
inline constexpr int WSANO_RECOVERY = 11003;
inline constexpr int WSANO_DATA = 11004;  // the name is known but has no address of the family

// A version word: low byte major, high byte minor.
constexpr WORD MAKEWORD(BYTE low, BYTE high) { return static_cast<WORD>(low | (high << 8)); }

struct WSADATA {
  WORD wVersion;      // the version the caller is to use
  WORD wHighVersion;  // the highest version this library supports
  char szDescription[WSADESCRIPTION_LEN + 1];
  char szSystemStatus[WSASYS_STATUS_LEN + 1];
  unsigned short iMaxSockets;
  unsigned short iMaxUdpDg;
  char* lpVendorInfo;
};

// An IPv4 address, four bytes in network byte order.
struct in_addr {
  DWORD s_addr;
};

// A host entry. h_addr_list holds h_length-byte addresses (4 for the
// Internet family, h_addrtype 2) in network byte order and ends with a null
// entry. The entry belongs to the library and stays valid only until the
// next sockets call on the same thread.
struct hostent {
  char* h_name;
  char** h_aliases;
  short h_addrtype;
  short h_length;
  char** h_addr_list;
};

class SocketServices {
 public:
  virtual ~SocketServices() = default;

  // 0 on success, otherwise the error code. Each successful start-up must be
  // matched by one WSACleanup.
  virtual int WSAStartup(WORD versionRequested, WSADATA* data) = 0;
  // 0 or SOCKET_ERROR.
  virtual int WSACleanup() = 0;
  // The code of the calling thread's last failed call.
  virtual int WSAGetLastError() = 0;

  // The local host name with its terminating zero; SOCKET_ERROR (WSAEFAULT)
  // when it does not fit `nameLength` bytes.
  virtual int gethostname(char* name, int nameLength) = 0;
  // The Internet addresses of a host name, or null when the lookup fails.
  virtual hostent* gethostbyname(const char* name) = 0;
  // The dotted-decimal text of an address, in a buffer of the library's
  // that the next sockets call on the same thread may overwrite.
  virtual char* inet_ntoa(in_addr address) = 0;
};

inline SocketServices& Sockets() { return *CurrentMachine().sockets; }

inline int WSAStartup(WORD versionRequested, WSADATA* data) { return Sockets().WSAStartup(versionRequested, data); }
inline int WSACleanup() { return Sockets().WSACleanup(); }
inline int WSAGetLastError() { return Sockets().WSAGetLastError(); }
inline int gethostname(char* name, int nameLength) { return Sockets().gethostname(name, nameLength); }
inline hostent* gethostbyname(const char* name) { return Sockets().gethostbyname(name); }
inline char* inet_ntoa(in_addr address) { return Sockets().inet_ntoa(address); }

}  // namespace platform
