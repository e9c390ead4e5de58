// The drives of the machine and the facts of the selected one.
#include <array>

#include "platform/runtime/convert_error.h"
#include "platform/drives.h"
#include "sysinfo/brisel_sys_info.h"

namespace sysinfo {
namespace {

// The text buffers SelectDrive works with, and the capacity it tells the
// volume query for each name: a volume label or file-system name of 20
// characters or more does not fit, the capacity holding its terminating zero.
constexpr int kBufferSize = 255;
constexpr platform::DWORD kNameCapacity = 20;

// Only a to z change; every other character stays as it is.
Char UpperCaseLetter(Char c) { return c >= 'a' && c <= 'z' ? static_cast<Char>(c - 'a' + 'A') : c; }

// The drive's root: the letter followed by ":\".
std::array<char, kBufferSize> RootOf(Char letter) {
  std::array<char, kBufferSize> root{};
  root[0] = letter;
  root[1] = ':';
  root[2] = '\\';
  return root;
}

// Puts the error mode back when the presence test ends, whichever way it ends.
class ErrorModeScope {
 public:
  explicit ErrorModeScope(platform::UINT mode) : previous_(platform::SetErrorMode(mode)) {}
  ~ErrorModeScope() { platform::SetErrorMode(previous_); }
  ErrorModeScope(const ErrorModeScope&) = delete;
  ErrorModeScope& operator=(const ErrorModeScope&) = delete;

 private:
  platform::UINT previous_;
};

// An unsigned count of the platform taken as a signed 32-bit number, bit for bit.
Integer AsInteger(platform::DWORD value) { return static_cast<Integer>(value); }

}  // namespace

void TBriselSysInfo::EnumerateDrives() {
  dskAvailableDisks_.clear();
  dskDiskCount_ = 0;
  for (Char letter = 'A'; letter <= 'Z'; ++letter) {
    const auto root = RootOf(letter);
    if (platform::GetDriveTypeA(root.data()) > platform::DRIVE_NO_ROOT_DIR) {
      ++dskDiskCount_;
      dskAvailableDisks_ += letter;
    }
  }
  SelectDrive(dskSign_);
}

void TBriselSysInfo::SelectDrive(Char drive) {
  dskCompressed_ = false;
  dskTotalSpace_ = 0;
  dskFreeSpace_ = 0;
  dskFileSystem_ = "?";
  dskSerialNumber_ = 0;
  dskVolumeLabel_.clear();
  dskSectorsPerCluster_ = 0;
  dskBytesPerSector_ = 0;
  dskTotalClusters_ = 0;

  dskSign_ = UpperCaseLetter(drive);
  const auto root = RootOf(dskSign_);

  // Writing dskSign never fails: whatever goes wrong below ends the refresh
  // and leaves the facts gathered so far.
  try {
    dskMediaPresent_ = DiskInDrive(dskSign_);
    dskMediaType_ = static_cast<Integer>(platform::GetDriveTypeA(root.data()));
    if (!dskMediaPresent_) {
      dskCompressed_ = false;
      dskTotalSpace_ = -1;
      dskFreeSpace_ = -1;
      dskFileSystem_ = "?";
      dskSerialNumber_ = 0;
      dskVolumeLabel_ = "<media not present>";
      return;
    }

    platform::DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, totalClusters = 0;
    if (!platform::GetDiskFreeSpaceA(root.data(), &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters))
      return;
    dskSectorsPerCluster_ = AsInteger(sectorsPerCluster);
    dskBytesPerSector_ = AsInteger(bytesPerSector);
    dskTotalClusters_ = AsInteger(totalClusters);

    std::array<char, kBufferSize> volumeName{};
    std::array<char, kBufferSize> fileSystemName{};
    platform::DWORD serialNumber = 0, maximumComponentLength = 0, fileSystemFlags = 0;
    const bool volumeAnswered =
        platform::GetVolumeInformationA(root.data(), volumeName.data(), kNameCapacity, &serialNumber,
                                        &maximumComponentLength, &fileSystemFlags, fileSystemName.data(),
                                        kNameCapacity) != 0;

    // The sizes follow from the free-space answer alone, so they are kept
    // even when the volume query fails (a label or file-system name longer
    // than the capacity): the volume facts then keep their reset values.
    if (volumeAnswered) dskCompressed_ = (fileSystemFlags & platform::FS_VOL_IS_COMPRESSED) != 0;
    // Each factor a signed 32-bit number, the product in Extended, clusters
    // times sectors per cluster first.
    const Extended sectors = static_cast<Extended>(dskSectorsPerCluster_);
    const Extended bytes = static_cast<Extended>(dskBytesPerSector_);
    dskTotalSpace_ = static_cast<Extended>(dskTotalClusters_) * sectors * bytes;
    dskFreeSpace_ = static_cast<Extended>(AsInteger(freeClusters)) * sectors * bytes;
    if (volumeAnswered) {
      dskFileSystem_ = fileSystemName.data();
      dskSerialNumber_ = AsInteger(serialNumber);
      dskVolumeLabel_ = volumeName.data();
    }
  } catch (...) {
  }
}

Boolean TBriselSysInfo::DiskInDrive(Char drive) {
  const Char letter = UpperCaseLetter(drive);
  if (letter < 'A' || letter > 'Z') throw platform::EConvertError("Not a valid drive ID");
  // A drive without media then fails at once instead of asking the user to
  // insert a disk.
  const ErrorModeScope quiet(platform::SEM_FAILCRITICALERRORS);
  const auto root = RootOf(letter);
  platform::DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, totalClusters = 0;
  return platform::GetDiskFreeSpaceA(root.data(), &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters) !=
         0;
}

}  // namespace sysinfo
