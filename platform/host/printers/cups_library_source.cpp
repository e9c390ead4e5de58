// The CUPS server, asked as lpstat asks it: the queues by
// CUPS-Get-Printers (installed queues only; printers that DNS-SD merely
// discovers on the network are not installed and are not browsed for), the
// default destination by cupsGetNamedDest.
//
// The whole query has one deadline. libcups' own reading waits anew for each
// piece of an answer, and polls before every read once a timeout is set, so
// the printer list, the answer that grows with the number of queues, is
// asked over a socket of our own: libcups finds and connects to the server
// (at most a second), encodes the request and decodes the answer, while the
// exchange itself ends at the deadline or at the size cap, whichever comes
// first. The default destination's answer is one printer's; libcups reads
// it, giving up once the deadline has passed and the server has been silent
// for a quarter of a second. A refused connection (no server running) fails
// at once. Looking up a server named by host name is not bounded here; the
// resolver's own timeouts apply.
#include <cups/cups.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/host/facts/library_deadline.h"
#include "platform/host/facts/user_account.h"
#include "platform/host/printers/cups_source.h"
#include "platform/host/printers/http_exchange.h"
#include "platform/host/facts/fact_text.h"

namespace platform::host {
namespace {

constexpr int kQueryMilliseconds = 2000;     // the whole query
constexpr int kConnectMilliseconds = 1000;   // within it, to take the connection
constexpr std::size_t kAnswerLimit = 8 << 20;  // bytes of the printer list: some 100,000 queues
// How long libcups waits for a piece of the default destination's answer
// before it looks at the deadline again.
constexpr double kWaitSeconds = 0.25;
constexpr off_t kSettingsLimit = 1 << 20;  // a client.conf or lpoptions holds a few lines

int UntilDeadline(http_t*, void* deadline) {
  return ExchangeClock::now() < *static_cast<const ExchangeClock::time_point*>(deadline) ? 1 : 0;
}

// The snapshot runs unattended: a server that asks for a password gets none
// instead of a prompt on the terminal.
const char* NoPassword(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

struct HttpClose {
  void operator()(http_t* http) const { httpClose(http); }
};
struct IppDelete {
  void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};

const char* Text(ipp_attribute_t* attribute) {
  const char* text = ippGetString(attribute, 0, nullptr);
  return text != nullptr ? text : "";
}

// The queues of a CUPS-Get-Printers answer: one printer group each.
std::vector<CupsQueue> QueuesOf(ipp_t* response) {
  std::vector<CupsQueue> queues;
  CupsQueue queue;
  bool inPrinter = false;
  // A queue name with a control character is no name CUPS gives a queue:
  // no queue.
  const auto finish = [&] {
    if (inPrinter && !queue.name.empty() && IsPlainText(queue.name)) queues.push_back(queue);
    queue = {};
    inPrinter = false;
  };
  for (ipp_attribute_t* attribute = ippFirstAttribute(response); attribute != nullptr;
       attribute = ippNextAttribute(response)) {
    const char* name = ippGetName(attribute);
    if (name == nullptr || ippGetGroupTag(attribute) != IPP_TAG_PRINTER) {
      finish();  // a separator or another group ends the printer's attributes
      continue;
    }
    inPrinter = true;
    const std::string_view attributeName = name;
    if (attributeName == "printer-name") queue.name = Text(attribute);
    if (attributeName == "device-uri") queue.deviceUri = Text(attribute);
  }
  finish();
  return queues;
}

// Whether a client setting of the user's own environment may be handed to
// libcups, which opens and reads it without a bound: a missing or unreadable
// file, which libcups passes over too, or a regular file of sane size. A
// FIFO or a device there would hold the query without end.
bool UsableSettingsFile(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return true;
  return S_ISREG(info.st_mode) && info.st_size <= kSettingsLimit;
}

bool UsableClientSettings() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    for (const char* name : {"/.cups/client.conf", "/.cups/lpoptions"})
      if (!UsableSettingsFile(home + std::string(name))) return false;
  }
  if (const char* root = std::getenv("CUPS_SERVERROOT"); root != nullptr && *root != '\0') {
    for (const char* name : {"/client.conf", "/lpoptions"})
      if (!UsableSettingsFile(root + std::string(name))) return false;
  }
  // A server named by its socket's path: a socket, or nothing there.
  if (const char* server = std::getenv("CUPS_SERVER"); server != nullptr && *server == '/') {
    struct stat info {};
    if (::stat(server, &info) == 0 && !S_ISSOCK(info.st_mode)) return false;
  }
  return true;
}

ssize_t AppendTo(void* context, ipp_uchar_t* bytes, size_t size) {
  static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(bytes), size);
  return static_cast<ssize_t>(size);
}

struct Reading {
  std::string_view rest;
};

ssize_t ReadFrom(void* context, ipp_uchar_t* bytes, size_t size) {
  auto& reading = *static_cast<Reading*>(context);
  const std::size_t n = std::min(size, reading.rest.size());
  std::copy_n(reading.rest.data(), n, bytes);
  reading.rest.remove_prefix(n);
  return static_cast<ssize_t>(n);
}

// The Host field libcups sends: "localhost" for a local socket.
std::string HostField(const std::string& server, int port) {
  if (server.empty() || server.front() == '/') return "localhost";
  const std::string host = server.find(':') != std::string::npos ? "[" + server + "]" : server;
  return host + ":" + std::to_string(port);
}

// The CUPS-Get-Printers answer of the server the client settings name;
// nothing when it cannot be had whole before the deadline.
std::unique_ptr<ipp_t, IppDelete> PrinterList(ExchangeClock::time_point deadline) {
  const std::string server = cupsServer();
  const int port = ippPort();
  http_addrlist_t* addresses = httpAddrGetList(server.c_str(), AF_UNSPEC, std::to_string(port).c_str());
  if (addresses == nullptr) return nullptr;
  int fd = -1;
  const int connectWithin = std::min(kConnectMilliseconds, MillisecondsLeft(deadline));
  const bool connected = connectWithin > 0 && httpAddrConnect2(addresses, &fd, connectWithin, nullptr) != nullptr;
  httpAddrFreeList(addresses);
  if (!connected || fd < 0) return nullptr;
  const std::unique_ptr<int, void (*)(int*)> closed(&fd, [](int* open) { ::close(*open); });

  const std::unique_ptr<ipp_t, IppDelete> request(ippNewRequest(IPP_OP_CUPS_GET_PRINTERS));
  static const char* const kAttributes[] = {"printer-name", "device-uri"};
  ippAddStrings(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, kAttributes);
  std::string encoded;
  if (ippWriteIO(&encoded, AppendTo, 1, nullptr, request.get()) != IPP_STATE_DATA) return nullptr;
  const std::string message = "POST / HTTP/1.1\r\nHost: " + HostField(server, port) +
                              "\r\nContent-Type: application/ipp\r\nContent-Length: " +
                              std::to_string(encoded.size()) + "\r\nConnection: close\r\n\r\n" + encoded;
  const auto body = ExchangeWithin(fd, message, deadline, kAnswerLimit);
  if (!body) return nullptr;

  std::unique_ptr<ipp_t, IppDelete> response(ippNew());
  Reading reading{*body};
  if (ippReadIO(&reading, ReadFrom, 1, nullptr, response.get()) != IPP_STATE_DATA) return nullptr;
  return response;
}

// The default destination as lpstat -d names it, asked before the deadline.
std::string DefaultDestination(const ExchangeClock::time_point& deadline) {
  const int connectWithin = std::min(kConnectMilliseconds, MillisecondsLeft(deadline));
  if (connectWithin == 0) return {};
  const std::unique_ptr<http_t, HttpClose> http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC,
                                                             cupsEncryption(), 1, connectWithin, nullptr));
  if (!http) return {};
  httpSetTimeout(http.get(), kWaitSeconds, UntilDeadline, const_cast<ExchangeClock::time_point*>(&deadline));
  std::string name;
  if (cups_dest_t* destination = cupsGetNamedDest(http.get(), nullptr, nullptr)) {
    if (destination->name != nullptr && IsPlainText(destination->name)) name = destination->name;
    cupsFreeDests(1, destination);
  }
  return name;
}

// The whole query, on the thread that asks it: libcups keeps its settings
// per thread.
CupsAnswer AskServer() {
  CupsAnswer answer;
  if (!UsableClientSettings()) {
    answer.server = Fact<std::string>::Missing(
        "the CUPS client settings (client.conf, lpoptions, CUPS_SERVER) name no usable file or socket");
    return answer;
  }
  // Which server is asked, for the report of sources; only once the
  // settings it is read from are known to be files.
  const std::string server = cupsServer();
  answer.server = Fact<std::string>::Found(server, server.starts_with('/') ? server : server + ":" + std::to_string(ippPort()));
  cupsSetPasswordCB2(NoPassword, nullptr);
  const auto deadline = ExchangeClock::now() + std::chrono::milliseconds(kQueryMilliseconds);
  const auto response = PrinterList(deadline);
  if (!response) return answer;
  const ipp_status_t status = ippGetStatusCode(response.get());
  // "Not found" is a server without queues; any other error is no answer.
  if (status == IPP_STATUS_ERROR_NOT_FOUND) {
    answer.reached = true;
    return answer;
  }
  if (status > IPP_STATUS_OK_EVENTS_COMPLETE) return answer;
  answer.reached = true;
  answer.queues = QueuesOf(response.get());
  // Without queues there is no printer for a default to name.
  if (!answer.queues.empty()) answer.defaultQueue = DefaultDestination(deadline);
  return answer;
}

class LibraryCups final : public CupsSource {
 public:
  // libcups reads the user database (for the user's own settings) and the
  // settings files before the query's deadline starts, without a bound of
  // its own: the query runs on a worker and is abandoned a second after its
  // own deadline.
  CupsAnswer Ask() const override {
    constexpr auto kLimit = std::chrono::milliseconds(kQueryMilliseconds) + std::chrono::seconds(1);
    CupsAnswer unanswered;
    // A user database that does not answer would hold libcups too.
    if (!UserDatabaseAnswers()) {
      unanswered.server = Fact<std::string>::Missing("libcups reads the user database, which did not answer");
      return unanswered;
    }
    if (auto answer = BoundedCall<CupsAnswer>(library_, AskServer, kLimit)) return *answer;
    unanswered.server = Fact<std::string>::Missing(WhyUnanswered(library_));
    return unanswered;
  }

 private:
  mutable BlockingLibrary library_{"libcups"};
};

}  // namespace

const CupsSource& LibraryCupsSource() {
  static const LibraryCups source;
  return source;
}

}  // namespace platform::host
