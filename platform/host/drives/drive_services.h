// The host's drive services over the machine below a source root: the mount
// table, the disks and the file systems' statistics are read there. The
// services of this machine are HostDrives(); other roots serve tests.
#pragma once

#include <sys/statvfs.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/drives.h"
#include "platform/host/facts/rendered_answers.h"
#include "platform/host/facts/source_root.h"

namespace platform::host {

// A mounted file system's statistics, as statvfs gives them for its mount
// point (a path of the machine); false when it does not answer. No file of
// the machine holds them, so a recorded machine brings its own.
using VolumeStatistics = std::function<bool(const std::string& mountPoint, struct statvfs& statistics)>;

// Drive services that keep, drive by drive, the origins of their answers.
class RenderingDriveServices : public DriveServices, public AnsweringService {};

// Without `statistics`, statvfs of the mount point below the root answers.
std::unique_ptr<RenderingDriveServices> MakeHostDriveServices(SourceRoot root, VolumeStatistics statistics = {});

// This machine's drive services, the ones HostDrives() answers with.
RenderingDriveServices& HostDriveServicesOfThisMachine();

}  // namespace platform::host
