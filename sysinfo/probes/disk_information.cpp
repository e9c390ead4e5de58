// The drives of the machine and the facts of the selected one.
#include <cctype>

#include "sysinfo/brisel_sys_info.h"

namespace sysinfo {

void TBriselSysInfo::EnumerateDrives() { SelectDrive(dskSign_); }

void TBriselSysInfo::SelectDrive(Char drive) { dskSign_ = drive; }

Boolean TBriselSysInfo::DiskInDrive(Char) { return false; }

}  // namespace sysinfo
