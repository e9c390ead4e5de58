// The CUPS server asked through libcups, as lpstat asks it: the queues by
// CUPS-Get-Printers (installed queues only; printers that DNS-SD merely
// discovers on the network are not installed and are not browsed for), the
// default destination by cupsGetNamedDest.
//
// libcups' default connection gives a server many seconds to take the
// connection and waits without end for one that takes it and never
// answers; the snapshot must not hang on either, so the connection is made
// here with a bound on both: at most a second to connect, and about two
// seconds for a server that never answers. A refused connection (no server
// running) fails at once. Looking up a server named by host name is not
// bounded here; the resolver's own timeouts apply.
#include <cups/cups.h>

#include <memory>

#include "platform/host/printers/cups_source.h"

namespace platform::host {
namespace {

constexpr int kConnectMilliseconds = 1000;
// How long a wait for the server's answer may go on after libcups' own
// first second of waiting.
constexpr double kAnswerSeconds = 1.0;

int GiveUp(http_t*, void*) { return 0; }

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
  const auto finish = [&] {
    if (inPrinter && !queue.name.empty()) queues.push_back(queue);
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

class LibraryCups final : public CupsSource {
 public:
  CupsAnswer Ask() const override {
    CupsAnswer answer;
    cupsSetPasswordCB2(NoPassword, nullptr);
    const std::unique_ptr<http_t, HttpClose> http(
        httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectMilliseconds, nullptr));
    if (!http) return answer;
    httpSetTimeout(http.get(), kAnswerSeconds, GiveUp, nullptr);

    ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    static const char* const kAttributes[] = {"printer-name", "device-uri"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, kAttributes);
    const std::unique_ptr<ipp_t, IppDelete> response(cupsDoRequest(http.get(), request, "/"));
    const ipp_status_t status = cupsLastError();
    // "Not found" is a server without queues; any other error is no answer.
    if (status == IPP_STATUS_ERROR_NOT_FOUND) {
      answer.reached = true;
      return answer;
    }
    if (!response || status > IPP_STATUS_OK_EVENTS_COMPLETE) return answer;
    answer.reached = true;
    answer.queues = QueuesOf(response.get());

    if (cups_dest_t* destination = cupsGetNamedDest(http.get(), nullptr, nullptr)) {
      if (destination->name != nullptr) answer.defaultQueue = destination->name;
      cupsFreeDests(1, destination);
    }
    return answer;
  }
};

}  // namespace

const CupsSource& LibraryCupsSource() {
  static const LibraryCups source;
  return source;
}

}  // namespace platform::host
