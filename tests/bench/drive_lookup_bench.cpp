// What the drive facts and the host address cost on this machine, and what
// the snapshot's drive step costs as the mounts grow.
//
// The figures printed are median wall times:
// - on this machine as it is: the drive list (26 drive-type queries), a
//   selection of drive C (presence test, type, free space and volume
//   queries) and a read of cmpIPAddress (start-up, host name, lookup,
//   release);
// - run as root, in a private mount namespace of a child process for each
//   row (nothing is left mounted): the whole drive step of a snapshot (the
//   drive list, then selecting C) with 0, 100 and 1000 extra bind mounts of
//   one directory, and with as many tmpfs mounts. "After a change" is the
//   step right after the mount table changed, when the drives are mapped
//   afresh, as in a snapshot after mounts came or went; "unchanged" is a
//   step that follows another with no change in between.
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/drives.h"
#include "sysinfo/brisel_sys_info.h"

namespace {

using Clock = std::chrono::steady_clock;

double MedianMicroseconds(int runs, const std::function<void()>& before, const std::function<void()>& work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    before();
    const auto start = Clock::now();
    work();
    times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

double MedianMicroseconds(int runs, const std::function<void()>& work) {
  return MedianMicroseconds(runs, [] {}, work);
}

void DriveList() {
  char root[] = "A:\\";
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    root[0] = letter;
    platform::GetDriveTypeA(root);
  }
}

// In a child with a mount namespace of its own: `count` mounts of `kind`
// below `folder`, then the drive step's figures. Exits 77 where no private
// namespace can be made.
int MeasureMounts(sysinfo::TBriselSysInfo& component, const std::string& folder, const char* kind, int count) {
  if (::unshare(CLONE_NEWNS) != 0) return 77;
  // Mounts made here reach no other namespace.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 77;
  const bool bind = std::string(kind) == "bind";
  const std::string source = folder + "/source";
  ::mkdir(source.c_str(), 0700);
  for (int i = 0; i < count; ++i) {
    const std::string point = folder + "/" + kind + std::to_string(i);
    ::mkdir(point.c_str(), 0700);
    const int made = bind ? ::mount(source.c_str(), point.c_str(), nullptr, MS_BIND, nullptr)
                          : ::mount("bench", point.c_str(), "tmpfs", 0, "size=64k,mode=0700");
    if (made != 0) {
      std::perror("mount");
      return 1;
    }
  }
  const std::string toggle = folder + "/toggle";
  ::mkdir(toggle.c_str(), 0700);
  // A mount made and removed again: the table changed, the mounts are as before.
  const auto change = [&] {
    ::mount("bench", toggle.c_str(), "tmpfs", 0, "size=64k");
    ::umount(toggle.c_str());
  };
  const auto step = [&] {
    DriveList();
    component.set_dskSign('C');
  };
  const double changed = MedianMicroseconds(21, change, step);
  const double unchanged = MedianMicroseconds(51, step);
  std::string letters;
  char root[] = "A:\\";
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    root[0] = letter;
    if (platform::GetDriveTypeA(root) > platform::DRIVE_NO_ROOT_DIR) letters += letter;
  }
  std::printf("%5d %-5s mounts: %8.1f us after a change, %6.1f us unchanged (drives %s)\n", count, kind, changed,
              unchanged, letters.c_str());
  return 0;
}

}  // namespace

int main() {
  sysinfo::TBriselSysInfo component(nullptr);
  std::printf("drives: %s (%u)\n", component.dskAvailableDisks().c_str(), unsigned{component.dskDiskCount()});

  const double list = MedianMicroseconds(200, DriveList);
  const double select = MedianMicroseconds(200, [&] { component.set_dskSign('C'); });
  const double address = MedianMicroseconds(50, [&] { (void)component.cmpIPAddress(); });
  std::printf("drive list, 26 type queries:  %9.1f us\n", list);
  std::printf("selecting drive C:            %9.1f us\n", select);
  std::printf("reading cmpIPAddress:         %9.1f us (%s)\n", address, component.cmpIPAddress().c_str());

  if (::geteuid() != 0) {
    std::printf("the drive step with many mounts needs root for a private mount namespace: not measured\n");
    return 0;
  }
  char folder[] = "/tmp/drive-bench-XXXXXX";
  if (::mkdtemp(folder) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  std::printf("the drive step (drive list, then selecting C), in a private mount namespace:\n");
  int status = 0;
  for (const char* kind : {"bind", "tmpfs"}) {
    for (const int count : {0, 100, 1000}) {
      std::fflush(stdout);
      const pid_t child = ::fork();
      if (child == 0) {
        const int result = MeasureMounts(component, folder, kind, count);
        std::fflush(stdout);
        ::_exit(result);
      }
      int childStatus = 0;
      if (child < 0 || ::waitpid(child, &childStatus, 0) != child || !WIFEXITED(childStatus)) {
        status = 1;
        continue;
      }
      if (WEXITSTATUS(childStatus) == 77) {
        std::printf("no private mount namespace here: not measured\n");
        break;
      }
      if (WEXITSTATUS(childStatus) != 0) status = 1;
    }
  }
  // The children's mount points, empty once their namespaces are gone.
  const std::string remove = std::string("rm -rf -- '") + folder + "'";
  if (std::system(remove.c_str()) != 0) status = 1;
  return status;
}
