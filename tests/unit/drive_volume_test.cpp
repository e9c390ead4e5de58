// The host's volume query on machines made up below a source root: a drive
// whose file-system kind the mount table does not give has no file-system
// name, and the component shows "?" for it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "platform/drives.h"
#include "platform/fake/fake_machine.h"
#include "platform/host/drives/drive_services.h"
#include "platform/host/facts/drive_volume.h"
#include "sysinfo/brisel_sys_info.h"
#include "tests/unit/temporary_tree.h"

namespace {

using namespace platform;

// A machine tree in a temporary folder, with or without a mount table.
class MadeUpMachine {
 public:
  bool ok() const { return tree_.ok(); }
  const std::string& folder() const { return tree_.Root(); }

  void WriteMountTable(const std::string& text) const { tree_.Write("/proc/self/mountinfo", text); }
  // Something there that cannot be read as a file.
  void MountTableIsAFolder() const { tree_.Folder("/proc/self/mountinfo"); }

 private:
  velmar::testing::TemporaryTree tree_;
};

enum class Table { Written, Missing, Folder };

struct VolumeCase {
  const char* name;
  Table table;
  const char* mountInfo;
  std::optional<std::string> fileSystem;  // nothing: the volume query fails
  UINT type = DRIVE_FIXED;
};

const VolumeCase kCases[] = {
    {"RootListed", Table::Written, "1 0 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n", "EXT4"},
    {"FuseRoot", Table::Written, "1 0 0:40 / / rw - fuse.sshfs host:/ rw\n", "SSHFS", DRIVE_REMOTE},
    // In a chroot only what lies below the new root is listed.
    {"RootNotListed", Table::Written,
     "2 1 0:21 / /proc rw - proc proc rw\n3 1 8:1 /srv/root/home /home rw - ext4 /dev/sda1 rw\n", std::nullopt},
    {"EmptyMountTable", Table::Written, "", std::nullopt},
    {"BrokenLines", Table::Written, "1 0 8:1 / /\n- ext4\n", std::nullopt},
    {"NoMountTable", Table::Missing, "", std::nullopt},
    // A kind whose mount-table escapes decode to a line end or an escape
    // is no file system's name.
    {"KindWithALineEnd", Table::Written, "1 0 8:1 / / rw - ext4\\012break /dev/sda1 rw\n", std::nullopt},
    {"KindWithAnEscape", Table::Written, "1 0 8:1 / / rw - ext4\\033[2J /dev/sda1 rw\n", std::nullopt},
    {"MountTableIsNoFile", Table::Folder, "", std::nullopt},
};

class HostVolume : public ::testing::TestWithParam<VolumeCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(machine_.ok());
    if (GetParam().table == Table::Written) machine_.WriteMountTable(GetParam().mountInfo);
    if (GetParam().table == Table::Folder) machine_.MountTableIsAFolder();
    services_ = host::MakeHostDriveServices(host::SourceRoot(machine_.folder()));
  }

  MadeUpMachine machine_;
  std::unique_ptr<DriveServices> services_;
};

TEST_P(HostVolume, TheFileSystemNameIsThatOfTheMountTableOrTheQueryFails) {
  const VolumeCase& c = GetParam();
  // Drive C: is there in every case, with its sizes: the root's own statistics.
  EXPECT_EQ(services_->GetDriveTypeA("C:\\"), c.type);
  DWORD sectors = 0, bytes = 0, free = 0, total = 0;
  EXPECT_EQ(services_->GetDiskFreeSpaceA("C:\\", &sectors, &bytes, &free, &total), 1);
  EXPECT_GT(total, 0u);

  char label[20] = "unchanged";
  char fileSystem[20] = "unchanged";
  DWORD serial = 7, longest = 7, flags = 7;
  const BOOL answered =
      services_->GetVolumeInformationA("C:\\", label, sizeof label, &serial, &longest, &flags, fileSystem, sizeof fileSystem);
  if (c.fileSystem) {
    EXPECT_EQ(answered, 1);
    EXPECT_STREQ(fileSystem, c.fileSystem->c_str());
    EXPECT_STREQ(label, "");
    EXPECT_EQ(serial, 0u);
  } else {
    // A failed call writes nothing, also when the name is not asked for.
    EXPECT_EQ(answered, 0);
    EXPECT_STREQ(fileSystem, "unchanged");
    EXPECT_STREQ(label, "unchanged");
    EXPECT_EQ(serial, 7u);
    EXPECT_EQ(flags, 7u);
    EXPECT_EQ(services_->GetVolumeInformationA("C:\\", label, sizeof label, &serial, nullptr, nullptr, nullptr, 0), 0);
  }
}

TEST_P(HostVolume, TheComponentShowsAQuestionMarkForAKindNotRead) {
  const VolumeCase& c = GetParam();
  fake::FakeMachine fake;
  Machine machine = CurrentMachine();
  machine.drives = services_.get();
  const ScopedMachine installed(machine);
  const sysinfo::TBriselSysInfo component(nullptr);
  EXPECT_EQ(component.dskAvailableDisks(), "C");
  EXPECT_TRUE(component.dskMediaPresent());
  EXPECT_EQ(component.dskMediaType(), static_cast<sysinfo::Integer>(c.type));
  EXPECT_GT(component.dskTotalSpace(), 0);
  EXPECT_EQ(component.dskFileSystem(), c.fileSystem.value_or("?"));
  EXPECT_EQ(component.dskVolumeLabel(), "");
  EXPECT_EQ(component.dskSerialNumber(), 0);
}

INSTANTIATE_TEST_SUITE_P(MountTables, HostVolume, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<VolumeCase>& param) { return std::string(param.param.name); });

// The label of a volume from its /dev/disk/by-label link, decoded; one that
// decodes to a control character is no label. The links lead to a block
// device of this machine, as the tree cannot make one.
TEST(HostVolumeLabel, ALabelWithAControlCharacterIsNone) {
  std::string device;
  for (const auto& entry : std::filesystem::directory_iterator("/dev"))
    if (entry.is_block_file()) {
      device = entry.path().string();
      break;
    }
  if (device.empty()) GTEST_SKIP() << "this machine has no block device to link to";
  const struct {
    const char* link;
    const char* label;
  } cases[] = {
      {"DATA\\x20DISK", "DATA DISK"},
      {"DATA\\x0abreak:\\x20injected", ""},
      {"\\x1b]0;owned\\x07", ""},
  };
  for (const auto& c : cases) {
    velmar::testing::TemporaryTree tree;
    ASSERT_TRUE(tree.ok());
    tree.Folder("/dev/disk/by-label");
    std::filesystem::create_symlink(device, tree.Root() + "/dev/sdz1");
    std::filesystem::create_symlink(device, tree.Root() + "/dev/disk/by-label/" + c.link);
    host::MountEntry mount;
    mount.source = "/dev/sdz1";
    EXPECT_EQ(host::IdentifyVolume(mount, host::SourceRoot(tree.Root())).label, c.label) << c.link;
  }
}

}  // namespace
