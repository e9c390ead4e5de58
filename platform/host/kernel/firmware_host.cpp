// The BIOS ROM area on this machine, read through the system's physical
// memory device. It exists and is readable only where the kernel allows it,
// usually for root alone and often not at all; anywhere else every read is
// a fault, as an unmapped address is on the platform.
#include <fcntl.h>
#include <unistd.h>

#include "platform/host/host_services.h"

namespace platform {
namespace {

constexpr const char* kPhysicalMemory = "/dev/mem";

class HostFirmwareMemory final : public FirmwareMemory {
 public:
  bool ReadLinearMemory(DWORD address, BYTE* buffer, DWORD count) override {
    if (buffer == nullptr || address > kFirstMegabyte || count > kFirstMegabyte - address) return false;
    if (count == 0) return true;
    const int fd = open(kPhysicalMemory, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // Page by page: a page the kernel refuses ends the read there.
    bool readable = true;
    while (readable && count > 0) {
      const DWORD inPage = kMemoryPageSize - address % kMemoryPageSize;
      const DWORD chunk = count < inPage ? count : inPage;
      readable = pread(fd, buffer, chunk, static_cast<off_t>(address)) == static_cast<ssize_t>(chunk);
      buffer += chunk;
      address += chunk;
      count -= chunk;
    }
    close(fd);
    return readable;
  }
};

}  // namespace

FirmwareMemory& HostFirmware() {
  static HostFirmwareMemory services;
  return services;
}

}  // namespace platform
