// A scriptable stand-in for drive type, free space, volume information and
// the error mode: any set of drives, with or without media, and queries that
// fail on purpose.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/drives.h"

namespace platform::fake {

struct FakeDrive {
  UINT type = DRIVE_FIXED;
  // False: a removable drive without a disk. Its free-space and volume
  // queries fail; with the error mode lacking SEM_FAILCRITICALERRORS each
  // query would first have asked the user to insert a disk.
  bool mediaPresent = true;

  // The free-space answer.
  DWORD sectorsPerCluster = 8;
  DWORD bytesPerSector = 512;
  DWORD freeClusters = 0;
  DWORD totalClusters = 0;
  // How many free-space queries succeed before the rest fail; -1: all do.
  int freeSpaceAnswers = -1;
  // The next free-space query raises a std::runtime_error instead of answering.
  bool freeSpaceThrows = false;

  // The volume answer.
  std::string volumeName;
  std::string fileSystemName = "NTFS";
  DWORD serialNumber = 0;
  DWORD maximumComponentLength = 255;
  DWORD fileSystemFlags = FS_CASE_IS_PRESERVED | FS_UNICODE_STORED_ON_DISK;
  bool volumeInformationFails = false;
};

class FakeDriveServices final : public DriveServices {
 public:
  // The drives by upper-case letter; a letter not listed has no drive.
  std::map<char, FakeDrive> drives;

  UINT errorMode = 0;
  // Times the system would have asked the user to insert a disk.
  int insertDiskPrompts = 0;
  // "GetDriveTypeA(C:\)", "SetErrorMode(1)", ... in the order made; the
  // free-space query also notes the error mode in force: "GetDiskFreeSpaceA(A:\) mode 1".
  std::vector<std::string> calls;

  UINT GetDriveTypeA(const char* rootPath) override;
  BOOL GetDiskFreeSpaceA(const char* rootPath, DWORD* sectorsPerCluster, DWORD* bytesPerSector, DWORD* freeClusters,
                         DWORD* totalClusters) override;
  BOOL GetVolumeInformationA(const char* rootPath, char* volumeName, DWORD volumeNameSize, DWORD* serialNumber,
                             DWORD* maximumComponentLength, DWORD* fileSystemFlags, char* fileSystemName,
                             DWORD fileSystemNameSize) override;
  UINT SetErrorMode(UINT mode) override;

 private:
  // The drive of a root, or null.
  FakeDrive* Find(const char* rootPath);
  // The same for a query that needs the media: a drive without media is
  // null too, after the prompt it would cause.
  FakeDrive* FindWithMedia(const char* rootPath);
};

}  // namespace platform::fake
