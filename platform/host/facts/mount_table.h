// The mount table of this process, as /proc/self/mountinfo lists it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/host/facts/source_root.h"

namespace platform::host {

struct MountEntry {
  unsigned major = 0;  // the file system's device number; major 0 is an anonymous device
  unsigned minor = 0;
  std::string root;          // the directory of the file system mounted here ("/" unless a bind of a subtree)
  std::string mountPoint;    // where it is mounted
  std::string options;       // per-mount options ("rw,relatime")
  std::string fileSystem;    // its kind as Linux names it ("ext4", "fuse.sshfs")
  std::string source;        // what it was mounted from ("/dev/sda1", "server:/export")
  std::string superOptions;  // the file system's own options ("rw,compress=zstd:3")

  // Mounted read-only, or the file system itself is.
  bool ReadOnly() const;
};

// The entries of a mountinfo text in its order (parents before the mounts
// below them, later mounts over earlier ones). Lines that are not well formed
// are skipped; escaped characters (\040 for a blank) are decoded.
std::vector<MountEntry> ParseMountInfo(std::string_view text);

// This process's mount table, /proc/self/mountinfo below `root`; empty when
// it cannot be read.
std::vector<MountEntry> ReadMountTable(const SourceRoot& root = SourceRoot());

// Whether a comma-separated option list holds `name`, alone or as "name=...".
bool HasOption(std::string_view options, std::string_view name);

}  // namespace platform::host
