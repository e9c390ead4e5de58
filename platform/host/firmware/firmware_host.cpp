// The BIOS ROM area on this machine, read through the system's physical
// memory device. It exists and is readable only where the kernel allows it,
// usually for root alone and often not at all; anywhere else every read is
// a fault, as an unmapped address is on the platform.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/host/facts/failure_log.h"

#include "platform/host/host_services.h"

namespace platform {
namespace {

constexpr const char* kPhysicalMemory = "/dev/mem";

class HostFirmwareMemory final : public FirmwareMemory {
 public:
  bool ReadLinearMemory(DWORD address, BYTE* buffer, DWORD count) override {
    if (buffer == nullptr || address > kFirstMegabyte || count > kFirstMegabyte - address) return false;
    if (count == 0) return true;
    int fd;
    do {
      fd = open(kPhysicalMemory, O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return Fault(std::string(kPhysicalMemory) + ": " + std::strerror(errno));
    // Page by page: a page the kernel refuses ends the read there. A read
    // interrupted by a signal, or cut short, goes on where it stopped.
    std::string refused;
    while (refused.empty() && count > 0) {
      const DWORD inPage = kMemoryPageSize - address % kMemoryPageSize;
      const DWORD chunk = count < inPage ? count : inPage;
      const ssize_t n = pread(fd, buffer, chunk, static_cast<off_t>(address));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        refused = std::string(kPhysicalMemory) + " at " + std::to_string(address) + ": " +
                  (n == 0 ? std::string("nothing there") : std::string(std::strerror(errno)));
        break;
      }
      buffer += n;
      address += static_cast<DWORD>(n);
      count -= static_cast<DWORD>(n);
    }
    close(fd);
    if (!refused.empty()) return Fault(refused);
    return true;
  }

 private:
  // A read that faults, its cause logged for the report of sources.
  static bool Fault(std::string cause) {
    host::ThisMachineFailures().Add("ReadLinearMemory", std::move(cause));
    return false;
  }
};

}  // namespace

FirmwareMemory& HostFirmware() {
  static HostFirmwareMemory services;
  return services;
}

}  // namespace platform
