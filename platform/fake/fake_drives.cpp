/*
 * Plays the drives listed in the drives map, which must be keyed by upper-case letter. Each query
 * logs itself first, then looks up its drive by root; the free-space and volume queries also need
 * media. That check reads the mode SetErrorMode stored, so the mode has to be set before the query
 * to keep a prompt from being counted. A failing query leaves its out parameters untouched.
 */
#include "platform/fake/fake_drives.h"

#include <cstring>
#include <stdexcept>

namespace platform::fake {
namespace {

// A std::string must not be built from a null pointer, so null is logged as a word.
std::string Shown(const char* rootPath) { return rootPath != nullptr ? rootPath : "null"; }

// Whether `name` with its terminating zero fits a buffer of `capacity`
// characters; a buffer not asked for always fits.
bool Fits(const std::string& name, char* buffer, DWORD capacity) {
  // "NTFS" needs a capacity of 5: four letters and the zero.
  return buffer == nullptr || name.size() + 1 <= capacity;
}

void Put(DWORD* out, DWORD value) {
  if (out != nullptr) *out = value;
}

}  // namespace

FakeDrive* FakeDriveServices::Find(const char* rootPath) {
  // "c:\" finds the entry under 'C'; null or malformed text gives 0, which is no drive letter.
  const auto found = drives.find(DriveLetterOfRoot(rootPath));
  return found != drives.end() ? &found->second : nullptr;
}

FakeDrive* FakeDriveServices::FindWithMedia(const char* rootPath) {
  FakeDrive* drive = Find(rootPath);
  if (drive == nullptr || drive->mediaPresent) return drive;
  // The query fails either way; the flag only decides whether a prompt is counted.
  if ((errorMode & SEM_FAILCRITICALERRORS) == 0) ++insertDiskPrompts;
  return nullptr;
}

UINT FakeDriveServices::GetDriveTypeA(const char* rootPath) {
  calls.push_back("GetDriveTypeA(" + Shown(rootPath) + ")");
  const FakeDrive* drive = Find(rootPath);
  return drive != nullptr ? drive->type : DRIVE_NO_ROOT_DIR;
}

BOOL FakeDriveServices::GetDiskFreeSpaceA(const char* rootPath, DWORD* sectorsPerCluster, DWORD* bytesPerSector,
                                          DWORD* freeClusters, DWORD* totalClusters) {
  calls.push_back("GetDiskFreeSpaceA(" + Shown(rootPath) + ") mode " + std::to_string(errorMode));
  FakeDrive* drive = FindWithMedia(rootPath);
  if (drive == nullptr) return 0;
  if (drive->freeSpaceThrows) {
    // Cleared before the throw, so only one query raises; it uses up none of freeSpaceAnswers.
    drive->freeSpaceThrows = false;
    throw std::runtime_error("scripted free-space failure");
  }
  if (drive->freeSpaceAnswers == 0) return 0;
  // Starting at 2, two queries succeed (2, 1, 0) and the third fails above; -1 is never lowered
  // and so never runs out.
  if (drive->freeSpaceAnswers > 0) --drive->freeSpaceAnswers;
  Put(sectorsPerCluster, drive->sectorsPerCluster);
  Put(bytesPerSector, drive->bytesPerSector);
  Put(freeClusters, drive->freeClusters);
  Put(totalClusters, drive->totalClusters);
  return 1;
}

BOOL FakeDriveServices::GetVolumeInformationA(const char* rootPath, char* volumeName, DWORD volumeNameSize,
                                              DWORD* serialNumber, DWORD* maximumComponentLength,
                                              DWORD* fileSystemFlags, char* fileSystemName, DWORD fileSystemNameSize) {
  calls.push_back("GetVolumeInformationA(" + Shown(rootPath) + ")");
  const FakeDrive* drive = FindWithMedia(rootPath);
  if (drive == nullptr || drive->volumeInformationFails) return 0;
  // Both names are checked before either is copied, so a file-system name that is too long leaves
  // the label buffer unwritten.
  if (!Fits(drive->volumeName, volumeName, volumeNameSize) ||
      !Fits(drive->fileSystemName, fileSystemName, fileSystemNameSize))
    return 0;
  if (volumeName != nullptr) std::memcpy(volumeName, drive->volumeName.c_str(), drive->volumeName.size() + 1);
  if (fileSystemName != nullptr)
    std::memcpy(fileSystemName, drive->fileSystemName.c_str(), drive->fileSystemName.size() + 1);
  Put(serialNumber, drive->serialNumber);
  Put(maximumComponentLength, drive->maximumComponentLength);
  Put(fileSystemFlags, drive->fileSystemFlags);
  return 1;
}

UINT FakeDriveServices::SetErrorMode(UINT mode) {
  calls.push_back("SetErrorMode(" + std::to_string(mode) + ")");
  const UINT previous = errorMode;
  errorMode = mode;
  return previous;
}

}  // namespace platform::fake
