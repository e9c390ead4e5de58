/*
 * Explains the size that a version resource query gave. A nonzero size names the file as the
 * source at once; only a zero size makes the code open the file and let its first two bytes decide
 * between a missing answer and one without a counterpart. The shown path goes into the messages,
 * the other path is the one opened.
 */
#include "platform/host/files/version_origin.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::host {
namespace {

enum class FileKind { kUnreadable, kExecutable, kOther };

// What the file is, from its first two bytes. Only a regular file is
// opened (without blocking, as the version services open it).
FileKind KindOf(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return FileKind::kUnreadable;
  struct stat info {};
  char magic[2] = {};
  // Asked of the open descriptor, so type and bytes come from one file even if the path is
  // replaced meanwhile.
  const bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  const bool executable = regular && pread(fd, magic, sizeof magic, 0) == 2 && magic[0] == 'M' && magic[1] == 'Z';
  close(fd);
  if (!regular) return FileKind::kUnreadable;
  return executable ? FileKind::kExecutable : FileKind::kOther;
}

}  // namespace

AnswerOrigin VersionResourceOrigin(std::string_view shownPath, const std::string& path, DWORD size) {
  const std::string shown(shownPath);
  if (size != 0) return {AnswerKind::kSource, "the version resource of " + shown};
  switch (KindOf(path)) {
    case FileKind::kUnreadable: return {AnswerKind::kMissing, shown + " is no file that can be read"};
    case FileKind::kExecutable: return {AnswerKind::kMissing, shown + " is a Windows executable without a version resource"};
    case FileKind::kOther: break;
  }
  return {AnswerKind::kNoCounterpart, "it has no version resource, which only Windows executables carry"};
}

}  // namespace platform::host
