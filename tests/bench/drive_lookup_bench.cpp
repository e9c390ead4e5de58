// What the drive facts and the host address cost on this machine.
//
// Every drive query reads the mount table afresh, so the figures printed are
// the median wall time of the drive list (26 drive-type queries), of a
// selection of drive C (presence test, type, free space and volume queries)
// and of a read of cmpIPAddress (start-up, host name, lookup, release).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "platform/drives.h"
#include "sysinfo/brisel_sys_info.h"

namespace {

using Clock = std::chrono::steady_clock;

double MedianMicroseconds(int runs, const std::function<void()>& work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    work();
    times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main() {
  sysinfo::TBriselSysInfo component(nullptr);
  std::printf("drives: %s (%u)\n", component.dskAvailableDisks().c_str(), unsigned{component.dskDiskCount()});

  const double list = MedianMicroseconds(200, [] {
    char root[] = "A:\\";
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      root[0] = letter;
      platform::GetDriveTypeA(root);
    }
  });
  const double select = MedianMicroseconds(200, [&] { component.set_dskSign('C'); });
  const double address = MedianMicroseconds(50, [&] { (void)component.cmpIPAddress(); });
  std::printf("drive list, 26 type queries:  %9.1f us\n", list);
  std::printf("selecting drive C:            %9.1f us\n", select);
  std::printf("reading cmpIPAddress:         %9.1f us (%s)\n", address, component.cmpIPAddress().c_str());
  return 0;
}
