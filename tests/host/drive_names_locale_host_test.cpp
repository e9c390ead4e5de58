// The file-system name a drive reports is Linux's name in upper case in
// ASCII, whatever locale the process has set (the monitor's toolkit sets
// the user's): in a Turkish locale the C library's toupper leaves "i" as it
// is, which would give "CiFS".
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "platform/host/facts/drive_volume.h"
#include "tests/host/locale_environment.h"

namespace {

TEST(HostDriveNames, TheFileSystemNameIsInUpperCaseInATurkishLocaleToo) {
  const host_test::CompiledLocale turkish("tr_TR");
  if (!turkish.ok()) GTEST_SKIP() << "localedef cannot compile tr_TR here";
  const host_test::ScopedEnvironment path("LOCPATH", turkish.folder().c_str());
  const std::string previous = std::setlocale(LC_CTYPE, nullptr);
  ASSERT_NE(std::setlocale(LC_CTYPE, turkish.name().c_str()), nullptr);
  struct Case {
    const char* kind;
    const char* reported;
  };
  const Case cases[] = {{"cifs", "CIFS"}, {"iso9660", "ISO9660"}, {"virtiofs", "VIRTIOFS"}, {"ext4", "EXT4"}};
  for (const Case& c : cases) {
    platform::host::MountEntry mount;
    mount.fileSystem = c.kind;
    EXPECT_EQ(platform::host::ReportedFileSystemName(mount).value_or("<none>"), c.reported) << c.kind;
  }
  std::setlocale(LC_CTYPE, previous.c_str());
}

}  // namespace
