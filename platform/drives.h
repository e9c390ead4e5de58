// Drive type, free space, volume information and the error mode.
//
// A drive is named by its root, the drive letter followed by ":\" ("C:\");
// the letter may be of either case. A failing call returns 0 (FALSE) and
// writes nothing to its out parameters.
#pragma once

#include "platform/encoding/ascii.h"
#include "platform/machine.h"
#include "platform/win32_types.h"

namespace platform {

// Drive types, as GetDriveTypeA answers them.
inline constexpr UINT DRIVE_UNKNOWN = 0;
inline constexpr UINT DRIVE_NO_ROOT_DIR = 1;  // no drive has that root
inline constexpr UINT DRIVE_REMOVABLE = 2;
inline constexpr UINT DRIVE_FIXED = 3;
inline constexpr UINT DRIVE_REMOTE = 4;
inline constexpr UINT DRIVE_CDROM = 5;
inline constexpr UINT DRIVE_RAMDISK = 6;

// Error-mode flags.
inline constexpr UINT SEM_FAILCRITICALERRORS = 0x0001;  // no "insert a disk" prompt: the call fails at once
inline constexpr UINT SEM_NOGPFAULTERRORBOX = 0x0002;
inline constexpr UINT SEM_NOALIGNMENTFAULTEXCEPT = 0x0004;
inline constexpr UINT SEM_NOOPENFILEERRORBOX = 0x8000;

// File-system flags of GetVolumeInformationA.
inline constexpr DWORD FS_CASE_SENSITIVE = 0x00000001;
inline constexpr DWORD FS_CASE_IS_PRESERVED = 0x00000002;
inline constexpr DWORD FS_UNICODE_STORED_ON_DISK = 0x00000004;
inline constexpr DWORD FS_PERSISTENT_ACLS = 0x00000008;
inline constexpr DWORD FS_FILE_COMPRESSION = 0x00000010;
inline constexpr DWORD FS_VOL_IS_COMPRESSED = 0x00008000;
inline constexpr DWORD FILE_READ_ONLY_VOLUME = 0x00080000;

class DriveServices {
 public:
  virtual ~DriveServices() = default;

  // The type of the drive whose root is `rootPath`; DRIVE_NO_ROOT_DIR when
  // no drive has that root or the text is not a root.
  virtual UINT GetDriveTypeA(const char* rootPath) = 0;

  // The volume's cluster geometry, its free clusters (those the caller may
  // use) and its clusters in all. Fails for a drive without media, and for a
  // root that names no drive. Every out pointer may be null.
  virtual BOOL GetDiskFreeSpaceA(const char* rootPath, DWORD* sectorsPerCluster, DWORD* bytesPerSector,
                                 DWORD* freeClusters, DWORD* totalClusters) = 0;

  // The volume's label and file-system name, each into a buffer whose
  // capacity in characters (terminating zero included) is given with it; a
  // name that does not fit fails the whole call. Every out pointer may be
  // null; a null buffer is not asked for.
  virtual BOOL GetVolumeInformationA(const char* rootPath, char* volumeName, DWORD volumeNameSize, DWORD* serialNumber,
                                     DWORD* maximumComponentLength, DWORD* fileSystemFlags, char* fileSystemName,
                                     DWORD fileSystemNameSize) = 0;

  // Sets the process's error mode and answers the previous one.
  virtual UINT SetErrorMode(UINT mode) = 0;
};

inline DriveServices& Drives() { return *CurrentMachine().drives; }

inline UINT GetDriveTypeA(const char* rootPath) { return Drives().GetDriveTypeA(rootPath); }
inline BOOL GetDiskFreeSpaceA(const char* rootPath, DWORD* sectorsPerCluster, DWORD* bytesPerSector,
                              DWORD* freeClusters, DWORD* totalClusters) {
  return Drives().GetDiskFreeSpaceA(rootPath, sectorsPerCluster, bytesPerSector, freeClusters, totalClusters);
}
inline BOOL GetVolumeInformationA(const char* rootPath, char* volumeName, DWORD volumeNameSize, DWORD* serialNumber,
                                  DWORD* maximumComponentLength, DWORD* fileSystemFlags, char* fileSystemName,
                                  DWORD fileSystemNameSize) {
  return Drives().GetVolumeInformationA(rootPath, volumeName, volumeNameSize, serialNumber, maximumComponentLength,
                                        fileSystemFlags, fileSystemName, fileSystemNameSize);
}
inline UINT SetErrorMode(UINT mode) { return Drives().SetErrorMode(mode); }

// The upper-case letter of a drive root ("c:\" gives 'C'), or 0 when the
// text is not a drive root.
inline char DriveLetterOfRoot(const char* rootPath) {
  if (rootPath == nullptr) return 0;
  const char letter = AsciiUpper(rootPath[0]);
  if (letter < 'A' || letter > 'Z' || rootPath[1] != ':' || rootPath[2] != '\\' || rootPath[3] != '\0') return 0;
  return letter;
}

}  // namespace platform
