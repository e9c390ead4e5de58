// What the host's CUPS server answers about its print queues: the seam
// between the spooler and libcups, so that recorded answers can stand in
// for a server.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/host/facts/fact.h"

namespace platform::host {

struct CupsQueue {
  std::string name;       // printer-name: the queue (a printer or a class)
  std::string deviceUri;  // device-uri as the server reports it; may hold credentials
};

struct CupsAnswer {
  // The server answered. False when there is no server to ask (none
  // running, unreachable, or too slow to answer).
  bool reached = false;
  std::vector<CupsQueue> queues;  // in the server's order
  // The default destination's queue, as lpstat -d names it (the LPDEST
  // and PRINTER variables, the user's and the system's lpoptions, then the
  // server's default); its instance, if any, is not part of it. Empty when
  // none is named or the one named does not exist.
  std::string defaultQueue;
  // The server asked, or why none was (the client settings name none
  // usable); nothing where the source does not tell.
  std::optional<Fact<std::string>> server = std::nullopt;
};

class CupsSource {
 public:
  virtual ~CupsSource() = default;
  // Asks the server once per call.
  virtual CupsAnswer Ask() const = 0;
};

// The server this process's CUPS client settings name (CUPS_SERVER, then
// client.conf, then the local socket or localhost), asked through libcups.
const CupsSource& LibraryCupsSource();

}  // namespace platform::host
