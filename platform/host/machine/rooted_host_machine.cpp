#include "platform/host/machine/rooted_host_machine.h"

#include <optional>
#include <string>

#include "platform/host/drives/drive_letters.h"
#include "platform/answer_places.h"
#include "platform/host/facts/rendered_answers.h"
#include "platform/host/files/host_path.h"
#include "platform/host/files/version_origin.h"
#include "platform/host/host_services.h"
#include "platform/host/machine/machine_answers.h"
#include "platform/host/power/processor_power.h"
#include "platform/host/printers/cups_spooler.h"
#include "platform/host/registry/host_registry_view.h"
#include "platform/host/sound/alsa_multimedia.h"
#include "platform/host/system/system_reader.h"
#include "platform/version.h"

namespace platform {
namespace host {
namespace {

// The version resources of the files below a root: a platform path is
// mapped to the Linux path of that machine's drives, below the root, and
// read by the host's own reader, which takes a path without a drive as it is.
// Each size asked of a file renders where the answer came from, naming the
// file as the machine does.
class RootedVersionResources final : public VersionResources, public AnsweringService {
 public:
  explicit RootedVersionResources(SourceRoot root) : root_(std::move(root)), probe_(MachineDriveProbe(root_)) {}

  DWORD GetFileVersionInfoSizeA(const char* fileName, DWORD* handle) override {
    if (handle != nullptr) *handle = 0;
    const auto hostPath = HostPathBelowRoot(fileName);
    if (!hostPath) return 0;
    const std::string path = root_.PathOf(*hostPath);
    const DWORD size = HostVersion().GetFileVersionInfoSizeA(path.c_str(), handle);
    const AnswerOrigin origin = VersionResourceOrigin(*hostPath, path, size);
    Render(answers::AnswerPlace(answers::kGetFileVersionInfoSize, answers::kResult, fileName), origin.kind, origin.text);
    return size;
  }
  BOOL GetFileVersionInfoA(const char* fileName, DWORD handle, DWORD length, void* data) override {
    const auto path = PathOf(fileName);
    return path ? HostVersion().GetFileVersionInfoA(path->c_str(), handle, length, data) : 0;
  }
  BOOL VerQueryValueA(const void* block, const char* subBlock, void** buffer, UINT* length) override {
    return HostVersion().VerQueryValueA(block, subBlock, buffer, length);
  }

 private:
  // The machine's own path of a file: a path relative to the working
  // directory has no place below the root.
  std::optional<std::string> HostPathBelowRoot(const char* fileName) const {
    if (fileName == nullptr) return std::nullopt;
    const auto path = HostPathOf(fileName, CurrentHostDrives(root_, *probe_));
    if (!path || !path->starts_with('/')) return std::nullopt;
    return path;
  }
  std::optional<std::string> PathOf(const char* fileName) const {
    const auto path = HostPathBelowRoot(fileName);
    return path ? std::optional(root_.PathOf(*path)) : std::nullopt;
  }

  SourceRoot root_;
  std::unique_ptr<DriveProbe> probe_;
};

}  // namespace

struct RootedHostMachine::Parts {
  Parts(const SourceRoot& machineRoot, DirectSources& direct)
      : root(machineRoot),
        system(root, direct.ask),
        registry(root, *direct.processor),
        drives(MakeHostDriveServices(root, direct.statistics)),
        version(root),
        multimedia(*direct.sound),
        spooler(*direct.printers),
        power(root) {}

  SourceRoot root;
  SystemReader system;
  HostRegistryView registry;
  std::unique_ptr<RenderingDriveServices> drives;
  RootedVersionResources version;
  AlsaMultimedia multimedia;
  CupsSpooler spooler;
  ProcessorPowerReader power;
};

RootedHostMachine::RootedHostMachine(SourceRoot root, DirectSources direct)
    : parts_(std::make_unique<Parts>(root, direct)) {
  machine_ = Machine{
      .kernel = direct.kernel,
      .processor = direct.processor,
      .regional = direct.regional,
      .clock = direct.clock,
      .registry = &parts_->registry,
      .version = &parts_->version,
      .modules = direct.modules,
      .firmware = direct.firmware,
      .drives = parts_->drives.get(),
      .sockets = direct.sockets,
      .system = &parts_->system,
      .accounts = direct.accounts,
      .display = direct.display,
      .multimedia = &parts_->multimedia,
      .spooler = &parts_->spooler,
      .power = &parts_->power,
  };
}

RootedHostMachine::~RootedHostMachine() = default;

RenderedFacts RootedHostMachine::Rendered() const {
  RenderedFacts facts;
  parts_->system.AddRenderedTo(facts);
  parts_->registry.AddRenderedTo(facts);
  parts_->spooler.AddRenderedTo(facts);
  // The services given by the caller render their answers only where
  // they are this machine's own.
  AddRenderedAnswers(machine_, facts.answers);
  facts.failures = parts_->root.Failures().Entries();
  return facts;
}

}  // namespace host
}  // namespace platform
