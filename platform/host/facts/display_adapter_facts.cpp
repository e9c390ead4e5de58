#include "platform/host/facts/display_adapter_facts.h"

#include "platform/host/facts/fact_text.h"
#include "platform/host/facts/proc_text.h"
#include "platform/registry_engine/registry_tree.h"

namespace platform::host {
namespace {

constexpr std::uint32_t kDisplayControllerClass = 0x03;

std::optional<DisplayDevice> FirstDisplayDevice(const SourceRoot& root) {
  for (const auto& name : CardsInNumberOrder(root, "/sys/class/drm")) {
    const auto device = ResolvedPath(root, "/sys/class/drm/" + name + "/device");
    if (!device) continue;
    auto pci = PciDeviceAtOrAbove(root, *device);
    if (!pci || pci->classCode >> 16 != kDisplayControllerClass) continue;
    auto driver = PlainText(DriverOf(root, pci->path));
    if (!driver || driver->find('\\') != std::string::npos || driver->size() > engine::kMaxKeyNameLength) continue;
    return DisplayDevice{std::move(*pci), std::move(*driver)};
  }
  return std::nullopt;
}

}  // namespace

DisplayAdapterFacts ReadDisplayAdapter(const SourceRoot& root, DeviceNames& names) {
  DisplayAdapterFacts facts;
  auto display = FirstDisplayDevice(root);
  if (!display) {
    const std::string why = "/sys/class/drm has no card on a PCI display controller with a driver";
    facts.device = Fact<DisplayDevice>::Missing(why);
    facts.name = Fact<DeviceName>::Missing(why);
    facts.memoryBytes = Fact<std::uint64_t>::Missing(why);
    return facts;
  }
  const std::string path = display->pci.path;
  if (auto name = names.PciName(display->pci.vendor, display->pci.device))
    facts.name = Fact<DeviceName>::Found(std::move(*name), "the PCI ID database (pci.ids), for " + path);
  else
    facts.name = Fact<DeviceName>::Missing("the PCI ID database (pci.ids) does not name the device of " + path);
  const auto memoryText = root.ReadLine(path + "/mem_info_vram_total");
  if (const auto memory = memoryText ? WholeNumber(*memoryText) : std::nullopt)
    facts.memoryBytes = Fact<std::uint64_t>::Found(*memory, path + "/mem_info_vram_total");
  else
    facts.memoryBytes = Fact<std::uint64_t>::Missing("the " + display->driver +
                                                     " driver reports no memory of its own (" + path +
                                                     "/mem_info_vram_total)");
  const std::string origin = path + ", run by " + display->driver;
  facts.device = Fact<DisplayDevice>::Found(std::move(*display), origin);
  return facts;
}

}  // namespace platform::host
