// The runtime library's printer list over a scripted spooler: entries of each
// platform family, the current printer and selecting one.
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "platform/fake/fake_machine.h"
#include "platform/runtime/printers.h"

namespace {

using namespace platform;
using Entries = std::vector<std::string>;

// The tests call Printer() without handing it a machine, so it finds the live FakeMachine by
// itself and keeps its entries and selection between calls. The fixture therefore refreshes on
// both sides of a test, so that nothing kept leaks into the next one.
class PrinterListTest : public ::testing::Test {
 protected:
  // The machine member is built before this body runs, so the refresh happens with the fake in
  // place.
  PrinterListTest() { Printer().Refresh(); }
  // A destructor body runs before the members go, so the machine still exists during this refresh.
  ~PrinterListTest() override { Printer().Refresh(); }

  // 2 lists plain printer names; 1 and 0 list "name on port" entries.
  void Family(DWORD platformId) { machine.system.platformId = platformId; }

  fake::FakeMachine machine;
};

// what serves as failure message and, cleaned up, as the test's name, so it must stay unique among
// the cases. A current of -1 means that no entry is current.
struct ListCase {
  const char* what;
  DWORD platformId;
  std::vector<PRINTER_INFO> printers;
  std::optional<DEFAULT_PRINTER> defaultPrinter;
  Entries entries;
  int current;
};

class PrinterEntriesTest : public PrinterListTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(PrinterEntriesTest, EntriesAndTheCurrentPrinter) {
  const ListCase& c = GetParam();
  Family(c.platformId);
  // The script has to be complete before the first Printers() call, because the entries are read
  // once and then kept.
  machine.spooler.printers = c.printers;
  machine.spooler.defaultPrinter = c.defaultPrinter;
  EXPECT_EQ(Printer().Printers(), c.entries) << c.what;
  EXPECT_EQ(Printer().PrinterIndex(), c.current) << c.what;
}

// The blank after the comma in the second port list is deliberate: the 95/98 cases must split the
// list into two entries and trim it.
const std::vector<PRINTER_INFO> kPrinters = {{"HP LaserJet 4", "LPT1:"}, {"Epson LQ", "LPT2:, FILE:"}};

// On 95/98 the two printers give three entries: 0 is the HP on LPT1:, 1 the Epson on LPT2:, 2 the
// Epson on FILE:. A default of Epson with FILE: is thus 2, without a port 1, and with COM1: -1. On
// NT the same printer is entry 1 whatever its ports.
INSTANTIATE_TEST_SUITE_P(
    Families, PrinterEntriesTest,
    ::testing::Values(
        ListCase{"NT names with the default", 2, kPrinters, DEFAULT_PRINTER{"Epson LQ", ""},
                 {"HP LaserJet 4", "Epson LQ"}, 1},
        ListCase{"NT without a default", 2, kPrinters, std::nullopt, {"HP LaserJet 4", "Epson LQ"}, -1},
        ListCase{"NT with a default not in the list", 2, kPrinters, DEFAULT_PRINTER{"Gone", ""},
                 {"HP LaserJet 4", "Epson LQ"}, -1},
        ListCase{"NT default named without text", 2, kPrinters, DEFAULT_PRINTER{"", ""},
                 {"HP LaserJet 4", "Epson LQ"}, -1},
        ListCase{"95/98 one entry per port, blanks trimmed", 1, kPrinters, DEFAULT_PRINTER{"Epson LQ", "FILE:"},
                 {"HP LaserJet 4 on LPT1:", "Epson LQ on LPT2:", "Epson LQ on FILE:"}, 2},
        ListCase{"95/98 default without a port is its first entry", 1, kPrinters, DEFAULT_PRINTER{"Epson LQ", ""},
                 {"HP LaserJet 4 on LPT1:", "Epson LQ on LPT2:", "Epson LQ on FILE:"}, 1},
        ListCase{"95/98 default on a port the printer lacks", 1, kPrinters, DEFAULT_PRINTER{"Epson LQ", "COM1:"},
                 {"HP LaserJet 4 on LPT1:", "Epson LQ on LPT2:", "Epson LQ on FILE:"}, -1},
        ListCase{"95/98 without a default", 1, kPrinters, std::nullopt,
                 {"HP LaserJet 4 on LPT1:", "Epson LQ on LPT2:", "Epson LQ on FILE:"}, -1},
        ListCase{"platform 0 lists as 95/98", 0, {{"HP LaserJet 4", "LPT1:"}}, DEFAULT_PRINTER{"HP LaserJet 4", ""},
                 {"HP LaserJet 4 on LPT1:"}, 0},
        ListCase{"no printers", 2, {}, DEFAULT_PRINTER{"HP LaserJet 4", ""}, {}, -1}),
    [](const auto& param) {
      std::string name;
      // GoogleTest takes just letters, digits and underscores here, so "95/98 without a default"
      // becomes "95_98_without_a_default". The cast matters because isalnum is undefined for
      // negative char values.
      for (const char c : std::string(param.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// The fake lists as NT when no family is set, as the refresh test below shows, so the port in this
// entry comes from the failed call.
TEST_F(PrinterListTest, AFailingVersionCallListsAs95Family) {
  machine.system.versionFails = true;
  machine.spooler.printers = {{"HP LaserJet 4", "LPT1:"}};
  EXPECT_EQ(Printer().Printers(), Entries{"HP LaserJet 4 on LPT1:"});
}

// Printers and a matching default are both scripted, so the empty list and the -1 can come from
// the failure alone.
TEST_F(PrinterListTest, ASpoolerThatCannotBeAskedGivesNoEntries) {
  machine.spooler.printers = kPrinters;
  machine.spooler.defaultPrinter = DEFAULT_PRINTER{"Epson LQ", ""};
  machine.spooler.enumFails = true;
  EXPECT_TRUE(Printer().Printers().empty());
  EXPECT_EQ(Printer().PrinterIndex(), -1);
}

// Epson, the default, is entry 1. Selecting 0 overrides it, and -1 brings it back.
TEST_F(PrinterListTest, ASelectionReplacesTheDefaultUntilItIsCleared) {
  machine.spooler.printers = kPrinters;
  machine.spooler.defaultPrinter = DEFAULT_PRINTER{"Epson LQ", ""};
  Printer().SetPrinterIndex(0);
  EXPECT_EQ(Printer().PrinterIndex(), 0);
  Printer().SetPrinterIndex(-1);
  EXPECT_EQ(Printer().PrinterIndex(), 1);
  Printer().SetPrinterIndex(2);  // past the last entry: back to the default
  EXPECT_EQ(Printer().PrinterIndex(), 1);
}

TEST_F(PrinterListTest, EntriesAreReadOnceAndAgainAfterARefreshOrOnAnotherMachine) {
  machine.spooler.printers = {{"HP LaserJet 4", "LPT1:"}};
  Printer().Printers();
  Printer().PrinterIndex();
  // Both calls above share one read, and the constructor's refresh did not enumerate by itself.
  EXPECT_EQ(machine.spooler.enumCalls, 1);

  machine.spooler.printers.push_back({"Epson LQ", "LPT2:"});
  // Selecting before the refresh gives it a selection to drop; with no default scripted, the index
  // then falls to -1 and not to 0.
  Printer().SetPrinterIndex(0);
  Printer().Refresh();
  EXPECT_EQ(Printer().Printers(), (Entries{"HP LaserJet 4", "Epson LQ"}));
  EXPECT_EQ(Printer().PrinterIndex(), -1);  // the selection went with the old entries
  EXPECT_EQ(machine.spooler.enumCalls, 2);

  {
    // A second machine takes over while it lives, without a Refresh() call, so kept entries must
    // be tied to the machine they were read from.
    fake::FakeMachine other;
    other.spooler.printers = {{"Other", "LPT1:"}};
    EXPECT_EQ(Printer().Printers(), Entries{"Other"});
  }
  // The first machine is current again once the inner one is gone; "Other" must not survive it.
  EXPECT_EQ(Printer().Printers(), (Entries{"HP LaserJet 4", "Epson LQ"}));
}

}  // namespace
