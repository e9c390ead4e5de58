// The CUPS server, asked as lpstat asks it and through libcups' own
// connection, so that the client settings hold for it as for every CUPS
// tool: the encryption they ask for (TLS from the start, or the upgrade of a
// plain connection), the server's certificate trust and its authentication.
// The queues by CUPS-Get-Printers (installed queues only; printers that
// DNS-SD merely discovers on the network are not installed and are not
// browsed for), the default destination by cupsGetNamedDest, both over the
// one connection.
//
// The whole query has one deadline. libcups waits anew for each piece of an
// answer, so a watchdog shuts the connection down at the deadline, which
// ends any wait on it; and libcups' waits look at the deadline every
// quarter of a second where they would otherwise wait on (taking the
// connection, its TLS handshake). The printer list, the answer that grows
// with the number of queues, is read through a cap on its size. A refused
// connection (no server running) fails at once. Looking up a server named
// by host name, and a connection libcups makes anew inside a request (a
// server that asks for the upgrade to TLS after the request, or closes
// between two) until its first wait hands the new socket to the watchdog,
// are bounded only by the worker the whole query runs on, which is
// abandoned a second after the deadline.
#include <cups/cups.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "platform/host/facts/library_deadline.h"
#include "platform/host/facts/printer_facts.h"
#include "platform/host/facts/socket_deadline.h"
#include "platform/host/facts/socket_watchdog.h"
#include "platform/host/facts/user_account.h"

namespace platform::host {
namespace {

constexpr int kQueryMilliseconds = 2000;     // the whole query
constexpr int kConnectMilliseconds = 1000;   // within it, to take the connection
constexpr std::size_t kAnswerLimit = 8 << 20;  // bytes of the printer list: some 100,000 queues
// How long libcups waits for a piece of an answer before it looks at the
// deadline again.
constexpr double kWaitSeconds = 0.25;
constexpr off_t kSettingsLimit = 1 << 20;  // a client.conf or lpoptions holds a few lines

using Clock = SocketWatchdog::Clock;

// The query's deadline and its watchdog, which libcups' waits consult: the
// socket it waits on is the one to shut down (a reconnection changes it).
struct Query {
  Clock::time_point deadline;
  SocketWatchdog* watchdog;
};

int UntilDeadline(http_t* http, void* context) {
  const auto& query = *static_cast<const Query*>(context);
  query.watchdog->Watch(httpGetFd(http));
  return Clock::now() < query.deadline ? 1 : 0;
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

// The queues of a CUPS-Get-Printers answer: one printer group each, as the
// server names them (ReadPrinterFacts passes over names CUPS gives no
// queue).
std::vector<CupsQueue> QueuesOf(ipp_t* response) {
  std::vector<CupsQueue> queues;
  CupsQueue queue;
  bool inPrinter = false;
  const auto finish = [&] {
    if (inPrinter) queues.push_back(queue);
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

// The answer of a request already sent, read through libcups with at most
// `left` more bytes of it; more than that is no answer.
struct CappedReading {
  http_t* http;
  std::size_t left;
};

// IPP's decoder asks for each piece whole: the bytes asked for, fewer only
// at the end of the answer, or -1.
ssize_t ReadCapped(void* context, ipp_uchar_t* bytes, size_t size) {
  auto& reading = *static_cast<CappedReading*>(context);
  if (size > reading.left) return -1;
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = httpRead2(reading.http, reinterpret_cast<char*>(bytes) + done, size - done);
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  reading.left -= done;
  return static_cast<ssize_t>(done);
}

// The CUPS-Get-Printers answer; nothing when it cannot be had whole within
// the cap. libcups sends the request (upgrading to TLS or authenticating as
// the server asks) and reads the response's header; the answer itself is
// read here, counted.
std::unique_ptr<ipp_t, IppDelete> PrinterList(http_t* http) {
  const std::unique_ptr<ipp_t, IppDelete> request(ippNewRequest(IPP_OP_CUPS_GET_PRINTERS));
  static const char* const kAttributes[] = {"printer-name", "device-uri"};
  ippAddStrings(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, kAttributes);
  http_status_t status = HTTP_STATUS_ERROR;
  // A server that asks who is asking is answered once, as libcups' own
  // requests answer it (the local certificate, Kerberos; no password).
  for (int attempt = 0; attempt < 2; ++attempt) {
    status = cupsSendRequest(http, request.get(), "/", ippLength(request.get()));
    // The rest of the response's header, as cupsGetResponse reads it.
    if (status > HTTP_STATUS_CONTINUE && status != HTTP_STATUS_OK) break;
    do {
      status = httpUpdate(http);
    } while (status == HTTP_STATUS_CONTINUE);
    if (status != HTTP_STATUS_UNAUTHORIZED) break;
    httpFlush(http);
    if (cupsDoAuthentication(http, "POST", "/") != 0) return nullptr;
  }
  if (status != HTTP_STATUS_OK) return nullptr;
  // A stated length beyond the cap is refused before reading; without one
  // the reading stops at the cap.
  const char* stated = httpGetField(http, HTTP_FIELD_CONTENT_LENGTH);
  if (stated != nullptr && *stated != '\0' && httpGetLength2(http) > static_cast<off_t>(kAnswerLimit)) return nullptr;
  std::unique_ptr<ipp_t, IppDelete> response(ippNew());
  CappedReading reading{http, kAnswerLimit};
  if (ippReadIO(&reading, ReadCapped, 1, nullptr, response.get()) != IPP_STATE_DATA) return nullptr;
  // The connection is used again for the default destination.
  httpFlush(http);
  return response;
}

// The default destination as lpstat -d names it; ReadPrinterFacts checks
// its name as a queue's.
std::string DefaultDestination(http_t* http) {
  std::string name;
  if (cups_dest_t* destination = cupsGetNamedDest(http, nullptr, nullptr)) {
    if (destination->name != nullptr) name = destination->name;
    cupsFreeDests(1, destination);
  }
  return name;
}

// The answer of the server the client settings name, over one connection
// that libcups makes with the encryption they ask for.
CupsAnswer AskOverOneConnection() {
  CupsAnswer answer;
  const auto deadline = Clock::now() + std::chrono::milliseconds(kQueryMilliseconds);
  // Made without connecting, so that the waits of the connection and its
  // handshake already look at the deadline.
  const std::unique_ptr<http_t, HttpClose> http(
      httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 0, nullptr));
  if (!http) return answer;
  // Declared after the connection, so that it ends first, while the socket
  // it watches is still open.
  SocketWatchdog watchdog(deadline);
  Query query{deadline, &watchdog};
  httpSetTimeout(http.get(), kWaitSeconds, UntilDeadline, &query);
  const int connectWithin = std::min(kConnectMilliseconds, MillisecondsLeft(deadline));
  if (connectWithin == 0 || httpReconnect2(http.get(), connectWithin, nullptr) != 0) return answer;
  watchdog.Watch(httpGetFd(http.get()));

  const auto response = PrinterList(http.get());
  if (!response || watchdog.Expired()) return answer;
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
  if (!answer.queues.empty()) {
    watchdog.Watch(httpGetFd(http.get()));
    answer.defaultQueue = DefaultDestination(http.get());
  }
  return answer;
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
  CupsAnswer asked = AskOverOneConnection();
  asked.server = std::move(answer.server);
  return asked;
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
