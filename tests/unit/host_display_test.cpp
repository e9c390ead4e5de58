// The X connection's parts that need no server: DISPLAY names, the
// authority file's entries and the set-up the server sends, whole and
// broken.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/facts/screen_mode.h"

namespace {

using namespace platform::host;

TEST(HostDisplayNames, WhereEachDisplayLeads) {
  // The last colon separates host from display, so "::1:0" gives host "::1" and display 0. Display
  // n listens on TCP port 6000 + n, which makes 59535 the last one possible: 6000 + 59536 = 65536
  // no longer fits a port number.
  struct Case {
    const char* text;
    // An empty optional marks a text that must be refused. The host is empty for the local
    // machine's own socket, which "unix" and "unix/unix" also name, while a socket path is kept as
    // the host.
    std::optional<DisplayName> name;
  } const cases[] = {
      {":0", DisplayName{"", 0, 0}},
      {":12.3", DisplayName{"", 12, 3}},
      {"unix:1", DisplayName{"", 1, 0}},
      {"unix/unix:1", DisplayName{"", 1, 0}},
      {"/run/user/1000/x.sock:0.1", DisplayName{"/run/user/1000/x.sock", 0, 1}},
      {"localhost:10.0", DisplayName{"localhost", 10, 0}},
      {"tcp/printer.example:2", DisplayName{"printer.example", 2, 0}},
      {"::1:0", DisplayName{"::1", 0, 0}},
      {"host::0", std::nullopt},  // DECnet
      {":::::", std::nullopt},
      {"garbage", std::nullopt},
      {"", std::nullopt},
      {":", std::nullopt},
      {":-1", std::nullopt},
      {":0.", std::nullopt},
      {":0.256", std::nullopt},  // the set-up has at most 255 screens
      {":59536", std::nullopt},  // beyond the last TCP port
      {":99999999999999999999", std::nullopt},
      {"unix:abc", std::nullopt},
      {"ftp/host:0", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto name = ParseDisplayName(c.text);
    ASSERT_EQ(name.has_value(), c.name.has_value()) << c.text;
    if (!name) continue;
    EXPECT_EQ(name->host, c.name->host) << c.text;
    EXPECT_EQ(name->display, c.name->display) << c.text;
    EXPECT_EQ(name->screen, c.name->screen) << c.text;
  }
}

// One authority entry as xauth writes it: big-endian lengths.
std::string Entry(std::uint16_t family, std::string_view address, std::string_view number, std::string_view name,
                  std::string_view data) {
  // The family stands bare at the front; the four fields after it carry their own length. Nothing
  // else marks where an entry ends, so one wrong length misplaces what follows.
  std::string entry;
  // Writes the high byte first. A length of 18, as for "MIT-MAGIC-COOKIE-1", becomes the bytes
  // 0x00 0x12.
  const auto put16 = [&](std::size_t value) {
    entry += static_cast<char>(value >> 8);
    entry += static_cast<char>(value & 0xFF);
  };
  put16(family);
  for (const std::string_view field : {address, number, name, data}) {
    put16(field.size());
    entry += field;
  }
  return entry;
}

TEST(HostDisplayAuthority, TheCookieOfTheDisplaysEntry) {
  // Apart from their data, the first three entries differ from the wanted one in a single point
  // each: the host, the display number or the authorisation's name.
  const std::string other = Entry(kAuthorityLocal, "otherhost", "0", "MIT-MAGIC-COOKIE-1", "other-cookie");
  const std::string elsewhere = Entry(kAuthorityLocal, "vm", "1", "MIT-MAGIC-COOKIE-1", "display-1");
  const std::string xdm = Entry(kAuthorityLocal, "vm", "0", "XDM-AUTHORIZATION-1", "not-this");
  const std::string mine = Entry(kAuthorityLocal, "vm", "0", "MIT-MAGIC-COOKIE-1", "cookie-0");
  // An empty display number stands for any display, which is why this entry answers for display 7.
  const std::string wild = Entry(kAuthorityWild, "", "", "MIT-MAGIC-COOKIE-1", "any");
  // Built by count, because a string made from a plain literal would end at its first zero byte.
  const std::string address(4, '\0');
  const std::string v4 = Entry(kAuthorityInternet, address, "0", "MIT-MAGIC-COOKIE-1", "net");
  struct Case {
    const char* what;
    std::string authority;
    std::uint16_t family;
    std::string address;
    int display;
    std::optional<std::string> cookie;
  } const cases[] = {
      {"this machine's entry after others", other + elsewhere + xdm + mine, kAuthorityLocal, "vm", 0, "cookie-0"},
      {"another display's entry only", other + elsewhere, kAuthorityLocal, "vm", 0, std::nullopt},
      {"an entry for any host and display", other + wild, kAuthorityLocal, "vm", 7, "any"},
      {"an address entry", v4 + mine, kAuthorityInternet, address, 0, "net"},
      {"an entry cut short ends the search", mine.substr(0, mine.size() - 1), kAuthorityLocal, "vm", 0, std::nullopt},
      {"a length beyond the file", std::string("\x01\x00\xff\xff", 4) + "vm", kAuthorityLocal, "vm", 0, std::nullopt},
      {"nothing", "", kAuthorityLocal, "vm", 0, std::nullopt},
      {"a lone byte", "\x01", kAuthorityLocal, "vm", 0, std::nullopt},
  };
  // The cut entry announces 8 bytes of data and has 7, so it yields no cookie. The bytes FF FF
  // announce an address of 65535 bytes where two follow. Neither may lead to a read past the text.
  for (const Case& c : cases) EXPECT_EQ(CookieFor(c.authority, c.family, c.address, c.display), c.cookie) << c.what;
}

// A set-up as a server sends it after the reply's header: the fixed part,
// the vendor, `formats` pixmap formats and the screens, each with its
// depths and their visuals.
struct SetupScreen {
  int width, height, depth;
  // One element per depth, giving how many visuals that depth has; the vector's size is the number
  // of depths.
  std::vector<int> visualsPerDepth;
};

// A claimedScreens of zero or more replaces the true screen count, so the set-up can promise
// screens that it does not contain; -1 writes the true one.
std::vector<std::uint8_t> ServerSetup(const std::vector<SetupScreen>& screens, std::string_view vendor = "Velmar test",
                                int formats = 2, int claimedScreens = -1) {
  // The fixed part is 32 bytes, and its two-byte numbers are written low byte first.
  std::vector<std::uint8_t> bytes(32, 0);
  bytes[16] = static_cast<std::uint8_t>(vendor.size());
  bytes[17] = static_cast<std::uint8_t>(vendor.size() >> 8);
  bytes[20] = static_cast<std::uint8_t>(claimedScreens >= 0 ? claimedScreens : static_cast<int>(screens.size()));
  bytes[21] = static_cast<std::uint8_t>(formats);
  for (const char c : vendor) bytes.push_back(static_cast<std::uint8_t>(c));
  while (bytes.size() % 4 != 0) bytes.push_back(0);
  // After padding to a multiple of four, 8 bytes follow per format. With the default vendor that
  // is 32 + 11, padded to 44, plus 2 * 8, so the first screen starts at byte 60.
  bytes.resize(bytes.size() + 8 * static_cast<std::size_t>(formats), 0);
  for (const SetupScreen& screen : screens) {
    std::vector<std::uint8_t> part(40, 0);
    part[20] = static_cast<std::uint8_t>(screen.width);
    part[21] = static_cast<std::uint8_t>(screen.width >> 8);
    part[22] = static_cast<std::uint8_t>(screen.height);
    part[23] = static_cast<std::uint8_t>(screen.height >> 8);
    part[38] = static_cast<std::uint8_t>(screen.depth);
    part[39] = static_cast<std::uint8_t>(screen.visualsPerDepth.size());
    for (const int visuals : screen.visualsPerDepth) {
      const auto count = static_cast<std::uint16_t>(visuals);
      // The header says depth 24 whatever the screen's own depth is. The mode's depth comes from
      // byte 38, as the second screen shows: it is expected to be 30 deep.
      const std::uint8_t depth[8] = {24, 0, static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8)};
      part.insert(part.end(), depth, depth + 8);
      // Each visual takes 24 bytes, so a screen with depths of 1 and 2 visuals is 40 + (8 + 24) +
      // (8 + 48) = 128 bytes long, and the next screen can be found only through those counts.
      part.resize(part.size() + 24 * static_cast<std::size_t>(visuals), 0);
    }
    bytes.insert(bytes.end(), part.begin(), part.end());
  }
  return bytes;
}

TEST(HostDisplaySetup, EveryCountIsCheckedAgainstTheBytesThatCame) {
  const std::vector<SetupScreen> two = {{1024, 768, 24, {1, 2}}, {1920, 1080, 30, {3}}};
  const std::vector<std::uint8_t> whole = ServerSetup(two);
  // The set-up with its last `drop` bytes missing, or with one byte changed.
  const auto cut = [&](std::size_t drop) {
    std::vector<std::uint8_t> bytes = ServerSetup(two);
    bytes.resize(bytes.size() - drop);
    return bytes;
  };
  const auto changed = [&](std::size_t at, std::uint8_t value) {
    std::vector<std::uint8_t> bytes = ServerSetup(two);
    bytes.at(at) = value;
    return bytes;
  };
  // Sets the high byte of the vendor's length: 11 becomes 0xFF0B, or 65291 bytes, far more than
  // the 308 in the set-up.
  const auto vendorBeyond = changed(17, 0xFF);
  const auto formatsBeyond = changed(21, 0xFF);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> setup;
    int screen;
    std::optional<ScreenMode> mode;
  } const cases[] = {
      {"the first screen", whole, 0, ScreenMode{1024, 768, 24}},
      {"the second screen", whole, 1, ScreenMode{1920, 1080, 30}},
      {"a screen the server does not have", whole, 2, std::nullopt},
      {"255 screens claimed, one sent: the first", ServerSetup({{800, 600, 16, {1}}}, "v", 1, 255), 0, std::nullopt},
      {"255 screens claimed, one sent: the fifth", ServerSetup({{800, 600, 16, {1}}}, "v", 1, 255), 5, std::nullopt},
      {"the last visual cut short", cut(1), 0, std::nullopt},
      {"the last screen's visuals missing", cut(24 * 3), 1, std::nullopt},
      {"a vendor longer than the set-up", vendorBeyond, 0, std::nullopt},
      {"more formats than bytes", formatsBeyond, 0, std::nullopt},
      {"a fixed part cut short", cut(whole.size() - 31), 0, std::nullopt},
      {"nothing", {}, 0, std::nullopt},
      {"no screens at all", ServerSetup({}), 0, std::nullopt},
  };
  // The set-up counts as a whole: the first screen is refused too when a later one is missing or
  // has lost a single byte. Dropping whole.size() - 31 bytes leaves 31, one short of the fixed
  // part.
  for (const Case& c : cases) EXPECT_EQ(ScreenModeOfSetup(c.setup, c.screen), c.mode) << c.what;
}

}  // namespace
