// A recorded machine: a tree of its files below tests/fixtures/machines/<name>,
// answers.txt beside them with what it gave that no file holds (CPUID,
// uname, the processor set, the ALSA cards, the CUPS server, the file
// systems' statvfs figures, the X server's screen, the user name), and
// expected.txt with the report it prints, as `sysinfo-report` writes it.
//
// The host's own services read the tree; the clock, the regional settings,
// the loaded modules, the BIOS area and the sockets are scripted, the same
// for every machine, as they are no facts of the recording.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/fake/fake_machine.h"
#include "platform/host/facts/alsa_facts.h"
#include "platform/host/facts/printer_facts.h"
#include "platform/host/machine/rooted_host_machine.h"
#include "platform/machine.h"

namespace velmar::recorded {

// statvfs of a mounted file system as the machine answered it.
struct Statistics {
  unsigned long fragmentSize = 0;
  unsigned long blocks = 0;
  unsigned long available = 0;
  unsigned long nameMax = 0;
};

struct RecordedMachine {
  std::string name;    // the folder's name
  std::string folder;  // the root of its tree
  std::string vendor;  // CPUID leaf 0's vendor
  platform::host::DirectFacts direct;  // its CPUID signature also the recorded processor's
  platform::host::AlsaMachine sound;
  platform::host::CupsAnswer printers;
  int width = 0, height = 0, depth = 0;  // no screen: 0
  std::string user;
  std::map<std::string, Statistics> statistics;  // by mount point
};

// The machines folder of the fixtures.
std::string MachinesFolder();

// The names of the machines recorded there: every folder, in name order.
std::vector<std::string> RecordedMachineNames(const std::string& machinesFolder = MachinesFolder());

// The machine recorded in `folder`, from its answers.txt. Throws
// std::runtime_error naming the file and line of what does not read.
RecordedMachine LoadRecordedMachine(const std::string& folder);

// The scripted part, the same on every machine.
void Script(platform::fake::FakeMachine& scripted);

// The host's services over a recorded machine, the rest of them from the
// scripted machine.
class RecordedHost {
 public:
  RecordedHost(platform::fake::FakeMachine& scripted, const RecordedMachine& recorded);
  ~RecordedHost();
  RecordedHost(const RecordedHost&) = delete;
  RecordedHost& operator=(const RecordedHost&) = delete;

  platform::Machine& Services() { return host_.Services(); }
  platform::host::RootedHostMachine& Host() { return host_; }
  const platform::host::SourceRoot& Root() const { return root_; }

 private:
  class Processor;
  std::unique_ptr<Processor> processor_;
  const RecordedMachine& recorded_;
  platform::host::SourceRoot root_;
  std::unique_ptr<platform::host::AlsaSource> sound_;
  std::unique_ptr<platform::host::CupsSource> printers_;
  platform::host::RootedHostMachine host_;
};

// What the report prints on the recorded machine, as `sysinfo-report`
// prints it on this one.
struct ReportOptions {
  bool json = false;
  bool prometheus = false;   // Prometheus' text format
  bool openMetrics = false;  // OpenMetrics 1.0
  bool sources = false;
};
std::string RecordedReport(const RecordedMachine& recorded, ReportOptions options = {});

}  // namespace velmar::recorded
