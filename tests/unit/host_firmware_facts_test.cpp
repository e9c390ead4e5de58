// The BIOS facts of DMI as the fact layer reads them: each text with the
// file it came from, or why there is none, for the registry's firmware
// area to render and the report of sources to tell.
#include <gtest/gtest.h>

#include <string>

#include "platform/host/facts/firmware_facts.h"
#include "tests/unit/temporary_tree.h"

namespace {

using platform::host::FirmwareFacts;
using platform::host::ReadFirmwareFacts;
using platform::host::SourceRoot;

TEST(FirmwareFacts, EachTextNamesItsFileOrWhyItHasNone) {
  struct Case {
    const char* date;  // bios_date's content; null: no file
    bool known;
    const char* origin;
  };
  const Case cases[] = {
      {"07/12/2023\n", true, "/sys/class/dmi/id/bios_date"},
      {"2023-07-12\n", false, "/sys/class/dmi/id/bios_date holds \"2023-07-12\", no MM/DD/YYYY date"},
      {"07/12/23\n", false, "/sys/class/dmi/id/bios_date holds \"07/12/23\", no MM/DD/YYYY date"},
      {"07/1a/2023\n", false, "/sys/class/dmi/id/bios_date holds \"07/1a/2023\", no MM/DD/YYYY date"},
      {"07/12/\x1b""2023\n", false, "/sys/class/dmi/id/bios_date does not hold what it should"},
      {nullptr, false, "/sys/class/dmi/id/bios_date is missing"},
  };
  for (const Case& c : cases) {
    const velmar::testing::TemporaryTree tree;
    ASSERT_TRUE(tree.ok());
    tree.Write("/sys/class/dmi/id/bios_version", "N3AET75W (1.40 )\n");
    if (c.date != nullptr) tree.Write("/sys/class/dmi/id/bios_date", c.date);
    const FirmwareFacts facts = ReadFirmwareFacts(SourceRoot(tree.Root()));
    EXPECT_EQ(facts.biosDate.Known(), c.known) << facts.biosDate.origin;
    EXPECT_EQ(facts.biosDate.origin, c.origin);
    EXPECT_EQ(facts.biosVersion.value, "N3AET75W (1.40 )");
    EXPECT_EQ(facts.biosVendor.origin, "/sys/class/dmi/id/bios_vendor is missing");
  }
}

}  // namespace
