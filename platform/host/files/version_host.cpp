// Version resources of files on this machine. The files that carry one are
// Windows executables (PE images), such as the database-engine and
// driver-manager DLLs; any other file has none.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "platform/answer_places.h"
#include "platform/version_engine/version_engine.h"
#include "platform/host/facts/rendered_answers.h"
#include "platform/host/files/host_path.h"
#include "platform/host/files/version_origin.h"
#include "platform/host/host_services.h"

namespace platform {
namespace {

// A regular file read in place with pread, so that only the few bytes the
// image reader asks for are read, however large the file is.
class FileBytes final : public engine::ByteSource {
 public:
  FileBytes(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  ~FileBytes() override { close(fd_); }
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;

  std::uint64_t Size() const override { return size_; }

  bool ReadAt(std::uint64_t offset, void* out, std::size_t count) const override {
    if (offset > size_ || count > size_ - offset) return false;
    auto* at = static_cast<char*>(out);
    while (count > 0) {
      const ssize_t n = pread(fd_, at, count, static_cast<off_t>(offset));
      if (n <= 0) return false;  // an error, or the file shrank
      at += n;
      offset += static_cast<std::uint64_t>(n);
      count -= static_cast<std::size_t>(n);
    }
    return true;
  }

 private:
  int fd_;
  std::uint64_t size_;
};

// Each size asked of a file renders where the answer came from, by the
// file's name as asked.
class HostVersionResources final : public engine::VersionEngine, public host::AnsweringService {
 public:
  DWORD GetFileVersionInfoSizeA(const char* fileName, DWORD* handle) override {
    const DWORD size = VersionEngine::GetFileVersionInfoSizeA(fileName, handle);
    if (fileName == nullptr || *fileName == '\0') return size;
    if (const auto path = host::HostPathOf(fileName)) {
      const host::AnswerOrigin origin = host::VersionResourceOrigin(*path, *path, size);
      Render(answers::AnswerPlace(answers::kGetFileVersionInfoSize, answers::kResult, fileName), origin.kind,
             origin.text);
    }
    return size;
  }

 protected:
  std::unique_ptr<engine::ByteSource> OpenImage(const char* fileName) override {
    const auto path = host::HostPathOf(fileName);
    if (!path) return nullptr;
    // Without O_NONBLOCK a named pipe would hold the open; only a regular
    // file can be an image, so devices and pipes are not read at all.
    const int fd = open(path->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return nullptr;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      close(fd);
      return nullptr;
    }
    return std::make_unique<FileBytes>(fd, static_cast<std::uint64_t>(info.st_size));
  }
};

}  // namespace

VersionResources& HostVersion() {
  static HostVersionResources services;
  return services;
}

}  // namespace platform
