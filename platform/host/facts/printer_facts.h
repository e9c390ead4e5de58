// What the host's CUPS server answers about its print queues, and the
// printers as a fact record: the queues, the default destination and the
// server asked, each with where it came from or why it is missing. The
// source is the seam to libcups, so that recorded answers can stand in for
// a server; both are read into the record the same way.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/host/facts/fact.h"

namespace platform::host {

// One queue as the server reports it.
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

// A print queue as the record keeps it: nothing in it may carry a
// credential out of this layer.
struct PrintQueue {
  std::string name;
  // The device URI without its user information; empty where it cannot be
  // made safe (device_uri.h).
  std::string deviceUri;
};

struct PrinterFacts {
  // The server asked ("/run/cups/cups.sock", "localhost:631"), or why none
  // was; nothing where the source does not tell (recorded answers).
  std::optional<Fact<std::string>> server;
  // Whether a server answered at all: one that knows no queue answered with
  // an empty list.
  bool answered = false;
  // The queues in the server's order ("CUPS: 3 queues"), or why there are
  // none ("no CUPS server answers", "the CUPS server knows no print queue").
  Fact<std::vector<PrintQueue>> queues;
  // The default destination ("CUPS: the default destination lab"), or why
  // there is none; nothing where no server answered.
  std::optional<Fact<std::string>> defaultQueue;
};

// Asks `source` once. A queue without a plain name (empty, or with a
// control character) is no queue CUPS gives, nor is such a default one.
PrinterFacts ReadPrinterFacts(const CupsSource& source);

}  // namespace platform::host
