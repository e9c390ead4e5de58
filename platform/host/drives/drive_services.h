// The host's drive services over the machine below a source root: the mount
// table, the disks and the file systems' statistics are read there. The
// services of this machine are HostDrives(); other roots serve tests.
#pragma once

#include <memory>

#include "platform/drives.h"
#include "platform/host/source_root.h"

namespace platform::host {

std::unique_ptr<DriveServices> MakeHostDriveServices(SourceRoot root);

}  // namespace platform::host
