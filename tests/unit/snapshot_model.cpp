/*
 * Draws a random machine from a seed, installs it in the fake machine and works out which text
 * each covered property should show. MachineMaker fills a MachineScript from one stream of random
 * numbers. InstallMachine copies the script into the fakes, while PredictSnapshot works from the
 * script and never asks the fakes, so the two can be compared. The installed setup function
 * reaches its script through a global pointer: the script must stay alive while the machine is in
 * use, and the script installed last is the one that answers.
 */
#include "tests/unit/snapshot_model.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <set>
#include <string_view>

#include "platform/fake/fake_machine.h"
#include "sysinfo/property_table.h"
#include "tests/unit/pe_test_image.h"

namespace velmar::testing {
namespace {

using platform::REG_BINARY;
using platform::REG_DWORD;
using platform::REG_DWORD_BIG_ENDIAN;
using platform::REG_EXPAND_SZ;
using platform::REG_LINK;
using platform::REG_MULTI_SZ;
using platform::REG_NONE;
using platform::REG_QWORD;
using platform::REG_RESOURCE_LIST;
using platform::REG_SZ;
using platform::engine::DeviceKind;

// Registry, module and file names in these machines are plain ASCII, so
// comparing them without regard to case needs no locale.
std::string Upper(std::string_view text) {
  // Shifts a to z and leaves other bytes as they are, including backslashes, digits and 8-bit
  // characters.
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

// Used for keys, values, files and module names alike, so a name changed by Dice::Spell is still
// found.
bool SameName(std::string_view a, std::string_view b) { return Upper(a) == Upper(b); }

std::vector<BYTE> BytesOf(std::string_view text) { return std::vector<BYTE>(text.begin(), text.end()); }

// The usual stored form of registry text, in which the terminating zero counts as part of the
// data.
std::vector<BYTE> WithZero(std::string_view text) {
  std::vector<BYTE> bytes = BytesOf(text);
  bytes.push_back(0);
  return bytes;
}

// Little-endian 16-bit characters, one per byte of `text`.
std::vector<BYTE> Wide(std::string_view text) {
  std::vector<BYTE> bytes;
  for (char c : text) {
    bytes.push_back(static_cast<BYTE>(c));
    bytes.push_back(0);
  }
  return bytes;
}

// The two vectors must be different objects, because insert does not accept a range from the
// vector it grows.
void Append(std::vector<BYTE>& to, const std::vector<BYTE>& more) { to.insert(to.end(), more.begin(), more.end()); }

}  // namespace

// --- ScriptKey ---

ScriptKey& ScriptKey::AddChild(std::string_view childName) {
  // A name that differs only in case is the same key and keeps the spelling it was first given.
  for (auto& child : children)
    if (SameName(child->name, childName)) return *child;
  // Each child is allocated on its own, so references and pointers to keys stay valid while the
  // list grows. MachineMaker holds such pointers while it adds further keys.
  children.push_back(std::make_unique<ScriptKey>());
  children.back()->name = std::string(childName);
  return *children.back();
}

// Walks down one name at a time and creates what is missing: "A\B" gives A and, below it, B. An
// empty path gives this key itself, and one backslash at the end adds nothing.
ScriptKey& ScriptKey::AddPath(std::string_view path) {
  ScriptKey* key = this;
  while (!path.empty()) {
    const auto slash = path.find('\\');
    key = &key->AddChild(path.substr(0, slash));
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return *key;
}

// Looks at direct children only; Prediction::Open walks a path by calling this for each name.
const ScriptKey* ScriptKey::Child(std::string_view childName) const {
  for (const auto& child : children)
    if (SameName(child->name, childName)) return child.get();
  return nullptr;
}

// Gives null for an absent name. The pointer leads into the list of values, so it must not be kept
// across a SetValue that adds one.
const ScriptValue* ScriptKey::Value(std::string_view valueName) const {
  for (const ScriptValue& value : values)
    if (SameName(value.name, valueName)) return &value;
  return nullptr;
}

// Keeps one value per name, ignoring case. A second value takes the place of the first, spelling
// and type included, and does not change the order.
void ScriptKey::SetValue(std::string valueName, DWORD type, std::vector<BYTE> data) {
  for (ScriptValue& value : values) {
    if (SameName(value.name, valueName)) {
      value = ScriptValue{std::move(valueName), type, std::move(data)};
      return;
    }
  }
  values.push_back(ScriptValue{std::move(valueName), type, std::move(data)});
}

// --- Drawing a machine ---

namespace {

// One generator behind each choice, so a seed fixes the whole run of draws. mt19937 gives the same
// numbers everywhere, but the distributions are left to the standard library, so another library
// may draw another machine from the same seed.
class Dice {
 public:
  explicit Dice(unsigned seed) : random_(seed) {}

  bool Chance(double p) { return std::bernoulli_distribution(p)(random_); }
  int Number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  template <typename T>
  T Pick(std::initializer_list<T> items) {
    // Each item is equally likely, so listing one twice doubles its chance. The list must not be
    // empty, as the range would then be 0 to -1.
    return *(items.begin() + Number(0, static_cast<int>(items.size()) - 1));
  }

  // Any 32-bit number, often one at an edge of the signed range.
  DWORD Dword() {
    // These values show whether a number is treated as signed: 0x7FFFFFFF reads as 2147483647,
    // while the next one, 0x80000000, reads as -2147483648.
    if (Chance(0.25)) return Pick<DWORD>({0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x0400FFFF});
    return std::uniform_int_distribution<DWORD>()(random_);
  }

  // Text without zero bytes: letters, blanks, punctuation and 8-bit characters.
  std::string Text(int shortest, int longest) {
    static constexpr std::string_view kCharacters = "abcdeXYZ0129 _-.,:;%\\/()\xA9\xE9\xFF\x80\x01";
    std::string text;
    // The length is drawn once, in the loop's first clause, and then one number is drawn per
    // character.
    for (int i = Number(shortest, longest); i > 0; --i)
      text.push_back(kCharacters[static_cast<std::size_t>(Number(0, static_cast<int>(kCharacters.size()) - 1))]);
    return text;
  }

  // A registry key name: no backslash, no zero.
  std::string KeyName(int longest) {
    static constexpr std::string_view kCharacters = "ABCabc019_&.-{} ";
    std::string name;
    // At least one character, because a path with an empty name in it does not open.
    for (int i = Number(1, longest); i > 0; --i)
      name.push_back(kCharacters[static_cast<std::size_t>(Number(0, static_cast<int>(kCharacters.size()) - 1))]);
    return name;
  }

  std::vector<BYTE> Bytes(int shortest, int longest) {
    std::vector<BYTE> bytes(static_cast<std::size_t>(Number(shortest, longest)));
    // A quarter of the bytes are zero, so data read as text often ends early.
    for (BYTE& b : bytes) b = static_cast<BYTE>(Chance(0.25) ? 0 : Number(1, 255));
    return bytes;
  }

  // The name as written, or in another case: the registry does not care.
  std::string Spell(std::string_view name) {
    // Of 100 draws 84 keep the name, 8 turn it to lower case and 8 to upper case.
    const int r = Number(0, 99);
    if (r < 84) return std::string(name);
    std::string spelt(name);
    for (char& c : spelt) {
      if (r < 92 && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (r >= 92 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return spelt;
  }

 private:
  std::mt19937 random_;
};

// A value meant to be read as text and holding `body`, or one of the many
// ways such a value can be stored otherwise.
ScriptValue TextValue(Dice& d, std::string_view name, std::string_view body) {
  // Starts as REG_SZ without data; each branch below changes only what differs from that.
  ScriptValue v{d.Spell(name), REG_SZ, {}};
  // Drawn once and compared with rising limits, so the share of a branch is the difference between
  // two limits: 45 of 100 for plain text, then 7 for REG_EXPAND_SZ. Moving one limit changes the
  // share of the branch after it as well.
  const int r = d.Number(0, 99);
  if (r < 45) {
    v.data = WithZero(body);
  } else if (r < 52) {
    v.type = REG_EXPAND_SZ;
    v.data = WithZero(body);
  } else if (r < 58) {
    // TextOf takes the bytes to their end when it meets no zero, so the expected text is still the
    // whole body.
    v.data = BytesOf(body);  // no terminating zero
  } else if (r < 62) {
    v.type = d.Pick<DWORD>({REG_SZ, REG_EXPAND_SZ});  // size 0
  } else if (r < 66) {
    // The read has to stop at the first zero and leave out what follows it.
    v.data = WithZero(body);  // more after the zero
    Append(v.data, BytesOf(d.Text(1, 12)));
    if (d.Chance(0.5)) v.data.push_back(0);
  } else if (r < 69) {
    // This long text takes the place of the body, so a path or name stored this way leads
    // somewhere else.
    v.data = WithZero(d.Text(256, 6000));
  } else if (r < 73) {
    // The data starts like ordinary text, but the type is not one of the two that read as text, so
    // the read fails and its step ends.
    v.type = REG_MULTI_SZ;
    v.data = WithZero(body);
    Append(v.data, WithZero(d.Text(0, 8)));
    v.data.push_back(0);
  } else if (r < 78) {
    v.type = REG_DWORD;
    v.data = d.Bytes(4, 4);
  } else if (r < 83) {
    v.type = REG_BINARY;
    v.data = d.Chance(0.5) ? WithZero(body) : BytesOf(body);
  } else if (r < 86) {
    // With no data the type does not matter: this reads as empty text, whereas REG_BINARY with
    // data fails.
    v.type = REG_BINARY;  // size 0
  } else if (r < 89) {
    v.type = REG_NONE;
    v.data = d.Bytes(0, 8);
  } else if (r < 92) {
    v.type = REG_QWORD;
    v.data = d.Bytes(8, 8);
  } else if (r < 95) {
    v.type = d.Pick<DWORD>({REG_DWORD_BIG_ENDIAN, REG_LINK, REG_RESOURCE_LIST, 0x4242, 0xFFFFFFFF});
    v.data = d.Bytes(0, 6);
  } else {
    // A lone zero in a REG_SZ: empty text once more, this time from a value that has a size.
    v.data = {0};
  }
  return v;
}

// The bytes of a raw value of `size` bytes: text with or without its zero,
// 16-bit text, or anything at all.
std::vector<BYTE> RawBytes(Dice& d, std::size_t size) {
  std::vector<BYTE> bytes;
  // The forms may come out shorter or longer than asked; the resize at the end brings them to the
  // exact size.
  switch (d.Number(0, 3)) {
    case 0:
      // Text of the full length plus its zero is one byte too long, and the resize then cuts the
      // zero off. That gives a full buffer without an end mark.
      bytes = WithZero(d.Text(0, static_cast<int>(size)));
      break;
    case 1:
      bytes = BytesOf(d.Text(static_cast<int>(size), static_cast<int>(size)));
      break;
    case 2:
      bytes = Wide(d.Text(0, static_cast<int>(size / 2)));
      if (d.Chance(0.8)) Append(bytes, {0, 0});
      break;
    default:
      bytes = d.Bytes(static_cast<int>(size), static_cast<int>(size));
      break;
  }
  // Fills up with zeros or cuts, so that the caller gets the size it drew. RawValue depends on it
  // to land on either side of the capacity.
  bytes.resize(size, 0);
  return bytes;
}

// A value meant to be read as raw data into `capacity` bytes.
ScriptValue RawValue(Dice& d, std::string_view name, int capacity) {
  ScriptValue v{d.Spell(name), REG_BINARY, {}};
  // Draws a new size at each call, so the branches below call it just once each.
  const auto size = [&d](int low, int high) { return static_cast<std::size_t>(d.Number(low, high)); };
  const int r = d.Number(0, 99);
  if (r < 45) {
    v.data = RawBytes(d, size(1, capacity));
  } else if (r < 53) {
    // Exactly full, the largest size that Raw still accepts.
    v.data = RawBytes(d, static_cast<std::size_t>(capacity));
  } else if (r < 60) {
    // From one byte too many upwards: Raw gives nothing, and the property keeps the value it had.
    v.data = RawBytes(d, size(capacity + 1, capacity + 40));
  } else if (r < 63) {
    // Far beyond the largest capacity used here, which is 255.
    v.data = d.Bytes(1000, 3000);
  } else if (r < 67) {
    // size 0
  } else if (r < 74) {
    // Raw takes REG_BINARY alone, so this and the branches after it fail however small the data
    // is.
    v.type = d.Pick<DWORD>({REG_SZ, REG_EXPAND_SZ});
    v.data = WithZero(d.Text(0, 20));
  } else if (r < 78) {
    v.type = REG_MULTI_SZ;
    v.data = WithZero(d.Text(0, 20));
    v.data.push_back(0);
  } else if (r < 86) {
    v.type = REG_DWORD;
    v.data = d.Bytes(4, 4);
  } else if (r < 92) {
    v.type = REG_NONE;
    v.data = RawBytes(d, size(0, capacity));
  } else {
    v.type = d.Pick<DWORD>({REG_QWORD, REG_DWORD_BIG_ENDIAN, REG_RESOURCE_LIST, 0x4242});
    v.data = d.Bytes(0, 8);
  }
  return v;
}

// A value meant to be read as a 32-bit integer.
ScriptValue DwordValue(Dice& d, std::string_view name) {
  // More than half of the values are a proper REG_DWORD of 4 bytes. The other branches vary either
  // the size or the type.
  ScriptValue v{d.Spell(name), REG_DWORD, {}};
  const int r = d.Number(0, 99);
  if (r < 55) {
    v.data = d.Bytes(4, 4);
  } else if (r < 62) {
    // Still readable: Prediction::Integer takes the absent high bytes as zero, and no bytes at all
    // as 0.
    v.data = d.Bytes(0, 3);
  } else if (r < 67) {
    // Does not fit 32 bits, so the read fails and ends its step.
    v.data = d.Bytes(5, 8);
  } else if (r < 75) {
    v.type = REG_BINARY;
    v.data = d.Bytes(0, 6);
  } else if (r < 85) {
    v.type = d.Pick<DWORD>({REG_SZ, REG_EXPAND_SZ});
    // The digits look like a number, but they are not turned into one: the type is wrong, so the
    // read fails even for an empty value.
    v.data = d.Chance(0.8) ? WithZero("4194304") : std::vector<BYTE>{};
  } else {
    v.type = d.Pick<DWORD>({REG_QWORD, REG_DWORD_BIG_ENDIAN, REG_NONE, REG_MULTI_SZ});
    v.data = d.Bytes(0, 8);
  }
  return v;
}

// Fills one script part by part with a single Dice. The keys of both families are written whatever
// the platform id is, so a machine also holds values that the snapshot has to leave alone.
class MachineMaker {
 public:
  explicit MachineMaker(unsigned seed) : d_(seed) {}

  MachineScript Make() {
    // The order of the steps is part of what a seed means: a draw added in one step shifts each
    // draw after it and gives other machines for the same seeds.
    OperatingSystem();
    Names();
    Screen();
    Devices();
    Printers();
    Drives();
    Setup();
    CommonKeys();
    NtKeys();
    WindowsKeys();
    Firmware();
    // The script is moved out, so Make can be called once per object.
    return std::move(s_);
  }

 private:
  // A key of the snapshot: missing, refusing full access, or there. A
  // missing key may still exist as the parent of another key.
  ScriptKey* Key(std::string_view path) {
    if (d_.Chance(0.12)) return nullptr;
    // The upper-case spelling only shows for keys created by this call; a key that exists already
    // keeps its name.
    ScriptKey& key = s_.registry.AddPath(d_.Chance(0.1) ? Upper(path) : std::string(path));
    // A refused key is filled like any other, and keys below it can still open, since only the key
    // at the end of a path is asked for access.
    key.refused = d_.Chance(0.08);
    // Now and then a value whose name is close to one the snapshot reads.
    if (d_.Chance(0.15))
      key.SetValue(d_.Pick<std::string>({"Identifier ", "Versio", "DriverDesc2", ""}), REG_SZ, WithZero(d_.Text(0, 6)));
    return &key;
  }

  void Put(ScriptKey* key, ScriptValue value, double p = 0.82) {
    // Without a key nothing is stored and the chance is not drawn either, although the value
    // itself has already used up its numbers.
    if (key != nullptr && d_.Chance(p)) key->SetValue(std::move(value.name), value.type, std::move(value.data));
  }

  void PutText(ScriptKey* key, std::string_view name, double p = 0.82) {
    Put(key, TextValue(d_, name, d_.Text(0, 40)), p);
  }

  // A text of one of the lengths around the name buffer's capacity of 30.
  std::string NameText() {
    // The capacity counts the terminating zero: 29 characters just fit and 30 do not. Both are
    // listed twice, to meet this edge more often.
    const int length = d_.Pick<int>({0, 1, 5, 15, 28, 29, 29, 30, 30, 31, 60});
    std::string name = d_.Text(length, length);
    // A zero inside the name ends it there when it is read, but the check against the capacity
    // still uses the full length.
    if (!name.empty() && d_.Chance(0.06)) name[static_cast<std::size_t>(d_.Number(0, length - 1))] = '\0';
    return name;
  }

  void OperatingSystem() {
    platform::MEMORYSTATUS& m = s_.memory;
    // The numbers are drawn one by one and need not agree, so there may be more free memory than
    // there is in total.
    m.dwMemoryLoad = d_.Dword();
    m.dwTotalPhys = d_.Dword();
    m.dwAvailPhys = d_.Dword();
    m.dwTotalPageFile = d_.Dword();
    m.dwAvailPageFile = d_.Dword();
    m.dwTotalVirtual = d_.Dword();
    m.dwAvailVirtual = d_.Dword();
    s_.memoryFails = d_.Chance(0.05);

    platform::SYSTEM_INFO& i = s_.systemInfo;
    // The 16-bit members keep the low half of the number drawn.
    i.wProcessorArchitecture = static_cast<platform::WORD>(d_.Dword());
    i.wReserved = static_cast<platform::WORD>(d_.Dword());
    i.dwPageSize = d_.Dword();
    i.lpMinimumApplicationAddress = d_.Dword();
    i.lpMaximumApplicationAddress = d_.Dword();
    i.dwActiveProcessorMask = d_.Dword();
    i.dwNumberOfProcessors = d_.Dword();
    i.dwProcessorType = d_.Dword();
    i.dwAllocationGranularity = d_.Dword();
    i.wProcessorLevel = static_cast<platform::WORD>(d_.Dword());
    i.wProcessorRevision = static_cast<platform::WORD>(d_.Dword());
    s_.systemInfoFails = d_.Chance(0.05);

    s_.majorVersion = d_.Chance(0.8) ? static_cast<DWORD>(d_.Number(3, 6)) : d_.Dword();
    s_.minorVersion = d_.Chance(0.8) ? static_cast<DWORD>(d_.Number(0, 90)) : d_.Dword();
    s_.buildNumber = d_.Dword();
    // Four of the eleven entries are 2, the NT family. The others, also the odd ones, go the way
    // of the 95/98 family, since the model asks only whether the id is 2.
    s_.platformId = d_.Pick<DWORD>({0, 1, 1, 1, 2, 2, 2, 2, 3, 0xFFFFFFFF, 0x102});
    // The service pack text has room for 128 characters: 127 leave space for a zero, 128 fill it
    // without one, and 140 are cut to 128.
    const int csdLength = d_.Pick<int>({0, 0, 14, 40, 127, 128, 140});
    s_.csdVersion = d_.Text(csdLength, csdLength);
    if (csdLength > 0 && d_.Chance(0.1)) s_.csdVersion[static_cast<std::size_t>(d_.Number(0, csdLength - 1))] = '\0';
    // A failing version call counts as platform 0, which leads to the 95/98 family whatever id was
    // drawn above.
    s_.versionFails = d_.Chance(0.06);
  }

  void Names() {
    s_.userName = NameText();
    s_.userNameFails = d_.Chance(0.08);
    s_.computerName = NameText();
    s_.computerNameFails = d_.Chance(0.08);
  }

  void Screen() {
    // Without a screen the width, height and colour depth are drawn all the same, and the model
    // shows 0 for each.
    s_.hasScreen = d_.Chance(0.9);
    s_.width = d_.Number(0, 4096);
    s_.height = d_.Number(0, 4096);
    s_.bitsPerPixel = d_.Pick<int>({1, 4, 8, 16, 24, 32});
  }

  void Devices() {
    // Position in the list stands for the kind of device, in the order of DeviceKind, which
    // InstallMachine and Prediction::Multimedia also follow.
    for (ScriptDevice& device : s_.devices) {
      const int r = d_.Number(0, 99);
      if (r < 15) continue;  // none of this kind
      if (r < 25) {
        // Code 0 in this list is an answer without an error but with an unfilled record; the model
        // expects " v0.0" for it.
        device.failure = d_.Pick<platform::MMRESULT>({1, 2, 6, 11, 0x7FFFFFFF, 0});
        continue;
      }
      device.present = true;
      platform::engine::DeviceCapabilities& caps = device.caps;
      caps.manufacturerId = static_cast<platform::WORD>(d_.Dword());
      caps.productId = static_cast<platform::WORD>(d_.Dword());
      // Only the low 16 bits are shown; the model drops whatever is above them.
      caps.driverVersion = d_.Dword();
      // 32 characters is the limit of a shown product name, so 40 are cut and 32 remain without an
      // end mark.
      const int length = d_.Pick<int>({0, 6, 20, 30, 31, 32, 40});
      caps.productName = d_.Text(length, length);
      if (length > 0 && d_.Chance(0.08)) caps.productName[static_cast<std::size_t>(d_.Number(0, length - 1))] = '\0';
      caps.formats = d_.Dword();
      caps.channels = static_cast<platform::WORD>(d_.Dword());
      caps.support = d_.Dword();
    }
  }

  void Printers() {
    s_.spoolerFails = d_.Chance(0.05);
    const int count = d_.Chance(0.2) ? 0 : d_.Number(1, 4);
    for (int i = 0; i < count; ++i) {
      platform::PRINTER_INFO printer;
      // Now and then a printer repeats the name of the first one. The default must then be the
      // first entry that matches.
      printer.pPrinterName = !s_.printers.empty() && d_.Chance(0.1) ? s_.printers.front().pPrinterName : d_.Text(1, 20);
      // An empty port list and ",," give no entry on the 95/98 family, and " COM1: , LPT2:" gives
      // two with the blanks taken off. "%s:" has to come out as it is and not be used as a format.
      printer.pPortName = d_.Pick<std::string>(
          {"LPT1:", "LPT1:", "LPT1:,FILE:", " COM1: , LPT2:", "", ",,", "FILE:", "\\\\srv\\laser", "%s:"});
      s_.printers.push_back(printer);
    }
    const int r = d_.Number(0, 99);
    // No default printer at all. The second condition also protects the draw below, which needs at
    // least one printer in the list.
    if (r < 25 || (r < 70 && s_.printers.empty())) return;
    platform::DEFAULT_PRINTER current;
    if (r < 70) {
      const auto& chosen = s_.printers[static_cast<std::size_t>(d_.Number(0, count - 1))];
      current.pPrinterName = chosen.pPrinterName;
      // An empty port means any port of that printer. "COM9:" is not among the ports drawn above,
      // so on the 95/98 family that default matches no entry.
      current.pPortName = d_.Pick<std::string>({"", "", "LPT1:", "FILE:", "LPT2:", "COM9:"});
    } else if (r < 90) {
      current.pPrinterName = d_.Text(1, 20);
    }
    // In the last tenth of the draws this is a default record without a name, which the model
    // treats as no default.
    s_.defaultPrinter = current;
  }

  // Drives of every type, some without media or with queries that fail.
  void Drives() {
    // A machine without any drive: the letters are then empty and the count is 0.
    if (d_.Chance(0.05)) return;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      if (!d_.Chance(letter == 'C' ? 0.8 : 0.15)) continue;
      platform::fake::FakeDrive& drive = s_.drives[letter];
      // Types 0 and 1 do not count as drives, while 7, one above DRIVE_RAMDISK, does. The model
      // looks at nothing but the type here, so missing media or failing queries must not change
      // the list.
      drive.type = d_.Pick<platform::UINT>({0, 1, 2, 3, 3, 3, 4, 5, 6, 7});
      drive.mediaPresent = d_.Chance(0.85);
      drive.sectorsPerCluster = d_.Dword();
      drive.bytesPerSector = d_.Dword();
      drive.freeClusters = d_.Dword();
      drive.totalClusters = d_.Dword();
      drive.freeSpaceAnswers = d_.Pick<int>({-1, -1, -1, 0, 1});
      drive.freeSpaceThrows = d_.Chance(0.05);
      drive.volumeName = d_.Text(0, 12);
      drive.serialNumber = d_.Dword();
      drive.volumeInformationFails = d_.Chance(0.08);
    }
  }

  void Setup() {
    ScriptSetup& setup = s_.setup;
    const int r = d_.Number(0, 9);
    // No module name means that no setup library is loaded, and the DirectX version is left to the
    // registry.
    if (r < 4) return;
    // Draws 4 to 6 use a name that matches, with or without a folder. Draws 7 to 9 may give
    // "dsetup32.dll" or "xdsetup.dll", which must not be taken for it.
    setup.moduleName = r < 7 ? d_.Pick<std::string>({"dsetup.dll", "DSETUP.DLL", "C:\\WINDOWS\\SYSTEM\\DSETUP.DLL"})
                             : d_.Pick<std::string>({"dsetup.dll", "dsetup32.dll", "xdsetup.dll"});
    // Unlike module names, an export is matched by its exact case, so "directxsetupgetversion" is
    // not found.
    setup.exportName = r < 8 ? "DirectXSetupGetVersion" : d_.Pick<std::string>({"", "directxsetupgetversion"});
    // Results from 1 upwards mean success; 0 and negative ones mean that there is no version to
    // show.
    setup.result = d_.Pick<int>({1, 1, 1, 2, 5, 0x7FFFFFFF, 0, -1, INT_MIN});
    setup.version = d_.Chance(0.7) ? static_cast<DWORD>(d_.Number(0, 9)) : d_.Dword();
    setup.revision = d_.Chance(0.7) ? static_cast<DWORD>(d_.Number(0, 9)) : d_.Dword();
    // A failing call may have written its numbers all the same, and the model ignores them. A
    // successful call always writes.
    setup.writes = setup.result >= 1 || d_.Chance(0.5);
  }

  // A file of the machine under `name`, spelt in any case, unless one of
  // that name is there already.
  void AddFile(std::string name) {
    // Without this check two files could differ in case alone, and the prediction, which takes the
    // first match, might speak of another file than the one the fake opens.
    for (const auto& [held, file] : s_.files)
      if (SameName(held, name)) return;
    ScriptFile file;
    const int r = d_.Number(0, 99);
    file.kind = r < 70   ? ScriptFile::Kind::kVersioned
                : r < 85 ? ScriptFile::Kind::kNoVersion
                         : ScriptFile::Kind::kNotAnImage;
    file.fileVersionMS = d_.Dword();
    file.fileVersionLS = d_.Dword();
    s_.files.emplace_back(d_.Spell(name), file);
  }

  void CommonKeys() {
    ScriptKey* computer = Key("SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ActiveComputerName");
    // A lower chance than usual, so that the value is often missing and the name has to come from
    // the system call.
    Put(computer, TextValue(d_, "ComputerName", NameText()), 0.6);
    PutText(Key("SYSTEM\\CurrentControlSet\\Control\\TimeZoneInformation"), "StandardName");
    // Spelt in lower case here and in capitals in NtKeys; both lead to the same key.
    ScriptKey* processor = Key("hardware\\DESCRIPTION\\System\\CentralProcessor\\0");
    PutText(processor, "VendorIdentifier");
    PutText(processor, "Identifier");

    // "C:\BDE\" gives a path with two backslashes before the file name, and an empty folder gives
    // "\IDAPI32.DLL". The file is added under just that joined name.
    const std::string folder = d_.Pick<std::string>(
        {"C:\\BDE", "C:\\Program Files\\Borland\\Common Files\\BDE", "C:\\BDE\\", "", "D:\\IDAPI", "C:\\BDE"});
    Put(Key("SOFTWARE\\Borland\\Database Engine"), TextValue(d_, "DLLPATH", folder));
    if (d_.Chance(0.7)) AddFile(folder + "\\IDAPI32.DLL");
    // Often beside the folder in use, so a file lies there that must not be picked up. Where the
    // same path has been added already, this does nothing.
    if (d_.Chance(0.15)) AddFile("C:\\BDE\\IDAPI32.DLL");

    const std::string driverManager =
        d_.Pick<std::string>({"C:\\WINDOWS\\SYSTEM\\ODBC32.DLL", "C:\\WINNT\\System32\\odbc32.dll", "", "odbc32"});
    Put(Key("SOFTWARE\\ODBC\\ODBCINST.INI\\ODBC Core\\FileList"), TextValue(d_, "ODBC32.DLL", driverManager));
    // With an empty path this adds a file under an empty name; the model still expects no version
    // for it.
    if (d_.Chance(0.7)) AddFile(driverManager);
  }

  // Below "SYSTEM\CurrentControlSet\Enum": device keys, some holding a
  // "FunctionDesc" in one of its spellings and types.
  void FillDevices(ScriptKey& key, int depth, int maxDepth) {
    if (d_.Chance(0.3)) {
      // The two spellings in other cases name the same value and must be found. "FunctionDescX" is
      // another value and must be passed over.
      const std::string name =
          d_.Pick<std::string>({"FunctionDesc", "FunctionDesc", "functiondesc", "FUNCTIONDESC", "FunctionDescX"});
      // Only the exact text "Audio" counts. Another case, a missing letter or a trailing blank
      // must not match.
      const std::string body = d_.Pick<std::string>({"Audio", "Audio", "audio", "Audi", "Audio ", ""});
      ScriptValue value = d_.Chance(0.7) ? ScriptValue{name, REG_SZ, WithZero(body)} : TextValue(d_, name, body);
      // Stores under the name picked above and not under the spelling TextValue may have chosen.
      key.SetValue(name, value.type, std::move(value.data));
    }
    if (d_.Chance(0.7)) {
      ScriptValue value = TextValue(d_, "DeviceDesc", d_.Text(0, 30));
      key.SetValue(std::move(value.name), value.type, std::move(value.data));
    }
    if (depth >= maxDepth) return;
    for (int i = d_.Number(0, 3); i > 0; --i) {
      const std::string name = d_.KeyName(8);
      // Drawn names can repeat, and a name that is taken is skipped, so no key is filled twice.
      if (key.Child(name) != nullptr) continue;
      ScriptKey& child = key.AddChild(name);
      // The search passes over a refused key together with everything below it.
      child.refused = d_.Chance(0.06);
      FillDevices(child, depth + 1, maxDepth);
    }
  }

  // The video device path and, where it leads, the adapter's key.
  void VideoAdapter() {
    // The first text is the key that gets the adapter's values, the second is what the device map
    // says. The cases below change one or both.
    std::string adapter = "System\\ControlSet001\\Services\\" + d_.KeyName(6) + "\\Device0";
    std::string device = "\\REGISTRY\\Machine\\" + adapter;
    switch (d_.Number(0, 9)) {
      // The key path then starts at the eighth character, so a prefix of seven characters is
      // dropped exactly. After "\Device\" the path starts with a backslash, which Open takes off.
      case 4:  // no "Machine\": the key from the eighth character on
        device = d_.Pick<std::string>({"1234567", "\\Device", "ABCDEFG", "\\Device\\"}) + adapter;
        break;
      case 5:  // the match is case-sensitive
        // "Machine\" is not found, so the path is taken from the eighth character on:
        // "RY\MACHINE\System...", a key that does not exist.
        device = "\\REGISTRY\\MACHINE\\" + adapter;
        break;
      case 6:  // shorter than eight characters: the key path is empty, the root
        device = d_.Text(0, 7);
        // The values below then go to the root key, where a snapshot that opened an empty path
        // would find them. The model expects them not to be read.
        adapter.clear();
        break;
      case 7:  // the key path is cut to 255 characters
        // "System\Adapters\" has 16 characters and the name 239, together 255. The cut therefore
        // falls right behind the key's name and drops "\Tail\More".
        adapter = "System\\Adapters\\" + std::string(239, 'L');
        device = "\\REGISTRY\\Machine\\" + adapter + "\\Tail\\More";
        break;
      case 8:  // the first "Machine\" counts
        // The rest after the first match is "Machine\System\...", so the key itself has to begin
        // with that name.
        adapter = "Machine\\" + adapter;
        device = "\\REGISTRY\\Machine\\" + adapter;
        break;
      case 9:  // leads nowhere
        device = "\\REGISTRY\\Machine\\System\\Nowhere\\" + d_.KeyName(4);
        break;
      default:
        break;
    }
    Put(Key("HARDWARE\\DEVICEMAP\\VIDEO"), TextValue(d_, "\\Device\\Video0", device), 0.9);

    ScriptKey* key = nullptr;
    if (!d_.Chance(0.1)) {
      key = &s_.registry.AddPath(adapter);
      // The root is never refused, as it stands at the start of each path.
      key->refused = !adapter.empty() && d_.Chance(0.08);
    }
    // The capacities here, 255 and 4, must equal those in Prediction::NtVideo; otherwise the sizes
    // drawn no longer fall around the edge they are meant to meet.
    Put(key, RawValue(d_, "HardwareInformation.AdapterString", 255));
    Put(key, RawValue(d_, "HardwareInformation.DacType", 255));
    Put(key, RawValue(d_, "HardwareInformation.ChipType", 255));
    Put(key, RawValue(d_, "HardwareInformation.MemorySize", 4));
  }

  void NtKeys() {
    ScriptKey* version = Key("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion");
    for (const char* name : {"RegisteredOrganization", "RegisteredOwner", "CurrentType", "ProductID"})
      PutText(version, name);

    if (!d_.Chance(0.1)) {
      ScriptKey& devices = s_.registry.AddPath("SYSTEM\\CurrentControlSet\\Enum");
      devices.refused = d_.Chance(0.04);
      // One tree in twenty may go twelve levels deep, the others one to four.
      FillDevices(devices, 0, d_.Chance(0.05) ? 12 : d_.Number(1, 4));
    }

    ScriptKey* system = Key("HARDWARE\\DESCRIPTION\\System");
    PutText(system, "Identifier");
    // 106 here and 151 below are the sizes that NtFamily passes on for these two values, and they
    // have to be changed together.
    Put(system, RawValue(d_, "SystemBiosVersion", 106));
    PutText(system, "SystemBiosDate");
    Put(system, RawValue(d_, "VideoBiosVersion", 151));
    PutText(system, "VideoBiosDate");

    VideoAdapter();
    PutText(Key("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards\\1"), "Description");

    // Both families read this key, but InstalledVersion counts on NT alone.
    ScriptKey* directX = Key("SOFTWARE\\Microsoft\\DirectX");
    Put(directX, RawValue(d_, "InstalledVersion", 4), 0.6);
    Put(directX, TextValue(d_, "Version", d_.Pick<std::string>({"4.06.02.0436", "", "8.1"})), 0.6);
  }

  void WindowsKeys() {
    ScriptKey* version = Key("SOFTWARE\\Microsoft\\Windows\\CurrentVersion");
    for (const char* name : {"RegisteredOrganization", "RegisteredOwner", "Version", "ProductID"})
      PutText(version, name);
    PutText(Key("System\\CurrentControlSet\\Services\\Class\\MEDIA\\0000"), "DriverDesc");
    PutText(Key("System\\CurrentControlSet\\Services\\Class\\Display\\0000"), "DriverDesc");
    // Creating this key also creates the display key above it, even if that one was drawn as
    // missing a line earlier.
    ScriptKey* info = Key("System\\CurrentControlSet\\Services\\Class\\Display\\0000\\INFO");
    PutText(info, "DACType");
    PutText(info, "ChipType");
    // Often missing, so that the chip is shown both with and without its " Rev " part.
    PutText(info, "Revision", 0.6);
    Put(info, DwordValue(d_, "VideoMemory"));
    PutText(Key("Enum\\Monitor\\Default_Monitor\\0001"), "DeviceDesc");
    PutText(Key("System\\CurrentControlSet\\Services\\Class\\Net\\0001"), "DriverDesc");
  }

  void Firmware() {
    // The order counts, because later writes cover earlier ones. The first and third addresses are
    // 48 bytes apart, so a longer text at 0xFE061 is partly overwritten when one is written at
    // 0xFE091.
    for (DWORD address : {0xFE061u, 0xFFFF5u, 0xFE091u, 0xFEC71u}) {
      const int r = d_.Number(0, 99);
      if (r < 20) continue;
      std::string bytes;
      if (r < 70) {
        bytes = d_.Text(0, 60) + std::string(1, '\0');
      } else if (r < 82) {
        bytes = d_.Text(1, 60);  // runs on into whatever follows
      } else if (r < 88) {
        // Above 0xFFFF5 there are just 11 bytes left below 0x100000, so such a text never finds
        // its zero there and the model expects empty text.
        bytes = d_.Text(1000, 5000) + std::string(1, '\0');  // over a page boundary
      } else {
        // Clears the whole page the address lies in. Three of the four addresses share page
        // 0xFE000, so this can also wipe out a text written before it.
        s_.firmwareWrites.emplace_back(address & ~0xFFFu, std::string(0x1000, '\0'));
        continue;
      }
      s_.firmwareWrites.emplace_back(address, bytes);
    }
    // A stray write that can fall into one of the texts, into a page of its own or beyond
    // 0x100000, where the model drops it.
    if (d_.Chance(0.2))
      s_.firmwareWrites.emplace_back(static_cast<DWORD>(d_.Number(0xF0000, 0x100010)), d_.Text(1, 40));
  }

  Dice d_;
  MachineScript s_;
};

// --- Installing a machine ---

const ScriptSetup* activeSetup = nullptr;

// An export is a bare function pointer and cannot carry a script with it, hence the global that
// InstallMachine sets.
int SetupGetVersion(DWORD* version, DWORD* revision) {
  // When the script says so, the caller's two numbers are left as they were.
  if (activeSetup->writes) {
    *version = activeSetup->version;
    *revision = activeSetup->revision;
  }
  return activeSetup->result;
}

// Copies the tree from the top down. Children go in the order of the script, the order in which
// Prediction::SearchDevices looks for the first match.
void BuildKey(platform::engine::RegistryKey& target, const ScriptKey& key) {
  target.RefuseFullAccess(key.refused);
  for (const ScriptValue& value : key.values) target.SetValue(value.name, value.type, value.data);
  for (const auto& child : key.children) BuildKey(target.AddSubkey(child->name), *child);
}

std::vector<BYTE> FileBytes(const ScriptFile& file) {
  switch (file.kind) {
    case ScriptFile::Kind::kVersioned:
      return BuildPeImage({.fileVersionMS = file.fileVersionMS, .fileVersionLS = file.fileVersionLS}).bytes;
    case ScriptFile::Kind::kNoVersion:
      return BuildPeImage({.withVersion = false}).bytes;
    case ScriptFile::Kind::kNotAnImage:
      break;
  }
  // Begins with the two letters of an executable, but nothing after them is an image; the model
  // expects no version from it.
  return BytesOf("MZ not really");
}

}  // namespace

MachineScript MakeMachine(unsigned seed) { return MachineMaker(seed).Make(); }

// Adds to what the machine holds: registry keys, devices, files, the module and firmware are not
// cleared first. The prediction therefore fits only a machine that was new before the call.
void InstallMachine(const MachineScript& script, platform::fake::FakeMachine& machine) {
  BuildKey(machine.registry.Tree().Root(), script.registry);

  machine.system.memory = script.memory;
  machine.system.memoryFails = script.memoryFails;
  machine.system.systemInfo = script.systemInfo;
  machine.system.systemInfoFails = script.systemInfoFails;
  machine.system.majorVersion = script.majorVersion;
  machine.system.minorVersion = script.minorVersion;
  machine.system.buildNumber = script.buildNumber;
  machine.system.platformId = script.platformId;
  machine.system.csdVersion = script.csdVersion;
  machine.system.versionFails = script.versionFails;
  machine.system.computerName = script.computerName;
  machine.system.computerNameFails = script.computerNameFails;
  machine.accounts.userName = script.userName;
  machine.accounts.fails = script.userNameFails;

  machine.display.hasScreen = script.hasScreen;
  machine.display.width = script.width;
  machine.display.height = script.height;
  machine.display.bitsPerPixel = script.bitsPerPixel;

  for (std::size_t i = 0; i < script.devices.size(); ++i) {
    const ScriptDevice& device = script.devices[i];
    // The position becomes the kind, so the script's list has to keep the order of DeviceKind.
    const auto kind = static_cast<DeviceKind>(i);
    if (device.failure) machine.multimedia.failures[kind] = *device.failure;
    if (device.present) machine.multimedia.devices[kind] = {device.caps};
  }

  machine.spooler.printers = script.printers;
  machine.spooler.defaultPrinter = script.defaultPrinter;
  machine.spooler.enumFails = script.spoolerFails;

  machine.drives.drives = script.drives;

  for (const auto& [name, file] : script.files) machine.version.files[name] = FileBytes(file);

  // Keeps a pointer into the script, not a copy. A temporary script would leave it dangling, and
  // installing a second machine redirects the setup function of the first.
  activeSetup = &script.setup;
  if (!script.setup.moduleName.empty()) {
    auto& module = machine.modules.Load(script.setup.moduleName);
    // Without an export name the library is loaded but offers no function, which must end in no
    // version.
    if (!script.setup.exportName.empty())
      module.exports[script.setup.exportName] = reinterpret_cast<platform::FARPROC>(&SetupGetVersion);
  }

  // Must keep the order of the list, because overlapping writes depend on which comes last, and
  // BiosText replays them the same way.
  for (const auto& [address, bytes] : script.firmwareWrites) machine.firmware.Write(address, bytes);
}

// --- The prediction ---

namespace {

// A read that fails in a registry step: the step ends there.
struct StepEnds {};

// What the model does not predict: the component's own properties, what is
// measured at each read or taken from the clock, and the selected drive's
// facts, which the disk tests cover. It predicts every other published
// property, each starting as a new component has it.
const std::set<std::string_view> kNotPredicted = {
    "Name",          "Tag",          "About",          "cmpIPAddress",         "cpuSpeed",
    "cmpLastBoot",   "cmpBootTime",  "dskMediaPresent", "dskFreeSpace",        "dskTotalSpace",
    "dskCompressed", "dskFileSystem", "dskSerialNumber", "dskSectorsPerCluster", "dskBytesPerSector",
    "dskTotalClusters", "dskVolumeLabel", "dskMediaType"};

// A property's value on a new component: empty text, 0, False, or the
// drive letter C that the constructor selects.
std::string InitialText(sysinfo::PropertyType type) {
  // There is no default case, so a compiler that checks switches over enumerations can point out a
  // new type. The three number types leave the switch and share the "0".
  switch (type) {
    case sysinfo::PropertyType::kComponentName:
    case sysinfo::PropertyType::kString: return "";
    case sysinfo::PropertyType::kBoolean: return "False";
    case sysinfo::PropertyType::kChar: return "C";
    case sysinfo::PropertyType::kInteger:
    case sysinfo::PropertyType::kWord:
    case sysinfo::PropertyType::kExtended: break;
  }
  return "0";
}

// DWORDs are shown as signed numbers: 0xFFFFFFFF gives "-1".
std::string Signed(DWORD value) { return std::to_string(static_cast<std::int32_t>(value)); }
// Keeps the low word: 0x040A07CE gives "1998".
std::string Unsigned16(DWORD value) { return std::to_string(value & 0xFFFF); }

// The text of `bytes` up to the first zero, or all of them.
std::string UpToZero(const BYTE* bytes, std::size_t count) {
  // If there is no zero, find returns the end and the whole range is the text.
  const BYTE* end = std::find(bytes, bytes + count, BYTE{0});
  return std::string(bytes, end);
}

// Replays the snapshot on the script, step by step. A property that a step does not reach keeps
// its earlier text, so the order of the steps and the place where a failing one stops are part of
// the prediction.
class Prediction {
 public:
  explicit Prediction(const MachineScript& script) : s_(script) {
    for (const sysinfo::PublishedProperty& property : sysinfo::PublishedProperties())
      if (kNotPredicted.count(property.name) == 0) p_.properties[std::string(property.name)] = InitialText(property.type);
  }

  // Version has to come before the choice of family, and SetupLibrary before both families, which
  // read the DirectX key only if no version is known. The order also fixes the order of the noted
  // key requests.
  PredictedSnapshot Run() {
    Memory();
    SystemInformation();
    Version();
    UserName();
    ComputerName();
    Step("SYSTEM\\CurrentControlSet\\Control\\TimeZoneInformation",
         [&](const ScriptKey& key) { TextOrClear(key, "StandardName", "osTimeZone"); });
    Display();
    Multimedia();
    Step("hardware\\DESCRIPTION\\System\\CentralProcessor\\0", [&](const ScriptKey& key) {
      TextOrClear(key, "VendorIdentifier", "cpuVendor");
      TextOrClear(key, "Identifier", "cpuVendorID");
    });
    Printer();
    Drives();
    SetupLibrary();
    Step("SOFTWARE\\Borland\\Database Engine", [&](const ScriptKey& key) {
      // Folder "C:\BDE" gives "C:\BDE\IDAPI32.DLL". If DLLPATH exists but does not read as text,
      // the step ends before Set and the property stays as it was.
      Set("dbBDEVersion", Has(key, "DLLPATH") ? FileVersion(Text(key, "DLLPATH") + "\\IDAPI32.DLL") : "");
    });
    Step("SOFTWARE\\ODBC\\ODBCINST.INI\\ODBC Core\\FileList", [&](const ScriptKey& key) {
      Set("dbODBCVersion", Has(key, "ODBC32.DLL") ? FileVersion(Text(key, "ODBC32.DLL")) : "");
    });
    // Compares the shown text. After a failed version call it is "0", so the machine is treated as
    // 95/98.
    if (Get("osPlatformId") == "2") {
      NtFamily();
    } else {
      WindowsFamily();
    }
    return std::move(p_);
  }

 private:
  // --- Properties

  void Set(const std::string& name, std::string value) { p_.properties.at(name) = std::move(value); }
  // Like Set, uses at, so a name that is not published or is listed in kNotPredicted throws
  // instead of adding an entry.
  const std::string& Get(const std::string& name) const { return p_.properties.at(name); }

  // --- The registry as the accessor sees it

  // The key a path opens with full access, or null; every request is noted.
  // The accessor takes a leading "\" as "below the root".
  const ScriptKey* Open(std::string_view path) {
    if (!path.empty() && path.front() == '\\') path.remove_prefix(1);
    // Noted without the leading backslash and before the lookup, so requests for missing and
    // refused keys are in the list too.
    p_.openRequests.emplace_back(path);
    // One leading backslash is taken off, not two.
    if (!path.empty() && path.front() == '\\') return nullptr;
    const ScriptKey* key = &s_.registry;
    for (std::size_t start = 0; start < path.size();) {
      // Without a further backslash find gives npos, and min turns that into the end of the path.
      // For "A\B" the rounds cover 0 to 1 and 2 to 3, and the next start, 4, ends the loop.
      const std::size_t end = std::min(path.find('\\', start), path.size());
      const std::string_view name = path.substr(start, end - start);
      // Two backslashes in a row make the path invalid; a single one at the end does not, as the
      // loop is over by then.
      if (name.empty()) return nullptr;
      key = key->Child(name);
      if (key == nullptr) return nullptr;
      start = end + 1;
    }
    // Only the last key is asked for access; refused keys on the way do not matter.
    return key->refused ? nullptr : key;
  }

  // A registry step: open, read, close. A failing read ends the step. False
  // when the key does not open.
  template <typename Body>
  bool Step(std::string_view path, Body body) {
    const ScriptKey* key = Open(path);
    if (key == nullptr) return false;
    try {
      // Properties set before a failing read keep their new values; those after it keep their old
      // ones.
      body(*key);
    } catch (const StepEnds&) {
    }
    return true;
  }

  // Ask this first: Text, Integer and Raw use the value without checking that it is there.
  static bool Has(const ScriptKey& key, std::string_view name) { return key.Value(name) != nullptr; }

  // Reading as text: size 0 is empty text whatever the type; otherwise only
  // the two text types read, up to the first zero.
  static std::optional<std::string> TextOf(const ScriptValue& value) {
    // Has to come before the check of the type, or an empty REG_BINARY would count as a failure.
    if (value.data.empty()) return std::string();
    if (value.type != REG_SZ && value.type != REG_EXPAND_SZ) return std::nullopt;
    return UpToZero(value.data.data(), value.data.size());
  }

  static std::string Text(const ScriptKey& key, std::string_view name) {
    const auto text = TextOf(*key.Value(name));
    // Ends the whole step, not just this property, because the exception is caught in Step.
    if (!text) throw StepEnds{};
    return *text;
  }

  // Reading as an integer: 4 bytes of a REG_DWORD; a shorter one leaves the
  // rest zero, a longer one does not fit.
  static std::int32_t Integer(const ScriptKey& key, std::string_view name) {
    const ScriptValue& value = *key.Value(name);
    // The type is checked even for a value without data, unlike in TextOf.
    if (value.type != REG_DWORD || value.data.size() > 4) throw StepEnds{};
    std::uint32_t number = 0;
    // The lowest byte comes first: 00,00,80 gives 0x800000, or 8388608, with the absent fourth
    // byte as zero.
    for (std::size_t i = 0; i < value.data.size(); ++i) number |= std::uint32_t{value.data[i]} << (8 * i);
    return static_cast<std::int32_t>(number);
  }

  // Reading raw data: a REG_BINARY no larger than the buffer; nothing for a
  // read that fails.
  static std::optional<std::vector<BYTE>> Raw(const ScriptKey& key, std::string_view name, std::size_t capacity) {
    const ScriptValue& value = *key.Value(name);
    // Reports the failure by an empty result instead of ending the step, so the caller goes on
    // with its next value. An empty REG_BINARY is a success with no bytes.
    if (value.type != REG_BINARY || value.data.size() > capacity) return std::nullopt;
    return value.data;
  }

  void TextOrClear(const ScriptKey& key, std::string_view name, const std::string& property) {
    // A missing value clears the property, while an unreadable one throws before Set and leaves it
    // alone.
    Set(property, Has(key, name) ? Text(key, name) : "");
  }

  // --- Other sources

  std::string FileVersion(const std::string& path) const {
    // Must come before the search, since the script can hold a file with an empty name.
    if (path.empty()) return "";
    for (const auto& [name, file] : s_.files) {
      if (!SameName(name, path)) continue;
      // The first file of that name decides, and one without version data gives empty text.
      if (file.kind != ScriptFile::Kind::kVersioned) return "";
      // Each number holds two parts of 16 bits: 0x000301FE begins the text with "3.510".
      return std::to_string(file.fileVersionMS >> 16) + "." + std::to_string(file.fileVersionMS & 0xFFFF) + "." +
             std::to_string(file.fileVersionLS >> 16) + "." + std::to_string(file.fileVersionLS & 0xFFFF);
    }
    return "";
  }

  std::string BiosText(DWORD address) const {
    constexpr DWORD kEnd = 0x100000;
    constexpr DWORD kPage = 0x1000;
    // Memory exists in pages of 4096 bytes, as far as some write touched them. A written page is
    // zero wherever nothing was put; a page without a write cannot be read.
    std::map<DWORD, std::vector<BYTE>> pages;
    for (const auto& [start, bytes] : s_.firmwareWrites) {
      for (std::size_t i = 0; i < bytes.size() && start + i < kEnd; ++i) {
        const DWORD at = start + static_cast<DWORD>(i);
        auto& page = pages[at / kPage];
        // Fills a new page with zeros and leaves one that already has its size unchanged.
        page.resize(kPage, 0);
        page[at % kPage] = static_cast<BYTE>(bytes[i]);
      }
    }
    std::string text;
    for (DWORD at = address;; ++at) {
      // A text that meets the end, or a page that was never written, is dropped as a whole and not
      // shown in part.
      if (at >= kEnd) return "";
      const auto page = pages.find(at / kPage);
      if (page == pages.end()) return "";
      const BYTE b = page->second[at % kPage];
      if (b == 0) return text;
      text.push_back(static_cast<char>(b));
    }
  }

  static std::string WideBytesToText(const std::vector<BYTE>& bytes) {
    std::string text;
    int zeros = 0;
    // A single zero is skipped and two in a row end the text: 4D 00 47 00 00 00 gives "MG". Plain
    // 8-bit text passes unchanged up to its first two zeros.
    for (BYTE b : bytes) {
      if (b != 0) {
        text.push_back(static_cast<char>(b));
        zeros = 0;
      } else if (++zeros == 2) {
        break;
      }
    }
    return text;
  }

  // --- The common steps

  void Memory() {
    platform::MEMORYSTATUS m{};
    // After a failed call the properties are still set, to the zeros of an empty record.
    if (!s_.memoryFails) m = s_.memory;
    Set("memMemUsage", Signed(m.dwMemoryLoad));
    Set("memTotalPhys", Signed(m.dwTotalPhys));
    Set("memFreePhys", Signed(m.dwAvailPhys));
    Set("memTotalPageFile", Signed(m.dwTotalPageFile));
    Set("memFreePageFile", Signed(m.dwAvailPageFile));
    Set("memTotalVirtual", Signed(m.dwTotalVirtual));
    Set("memFreeVirtual", Signed(m.dwAvailVirtual));
  }

  void SystemInformation() {
    platform::SYSTEM_INFO i{};
    // The same as for memory: a failure shows zeros and does not leave the properties out.
    if (!s_.systemInfoFails) i = s_.systemInfo;
    Set("cpuArchitecture", Unsigned16(i.wProcessorArchitecture));
    Set("memPageSize", Signed(i.dwPageSize));
    Set("osMinApplicationAddress", Signed(i.lpMinimumApplicationAddress));
    Set("osMaxApplicationAddress", Signed(i.lpMaximumApplicationAddress));
    Set("cpuActiveMask", Signed(i.dwActiveProcessorMask));
    Set("cpuNumber", Signed(i.dwNumberOfProcessors));
    Set("cpuType", Signed(i.dwProcessorType));
    Set("memAllocationGranularity", Signed(i.dwAllocationGranularity));
    Set("cpuLevel", Unsigned16(i.wProcessorLevel));
    Set("cpuRevision", Unsigned16(i.wProcessorRevision));
  }

  void Version() {
    // Here a failure sets the platform id alone; the version numbers and the service pack text
    // keep their first values.
    if (s_.versionFails) {
      Set("osPlatformId", "0");
      return;
    }
    Set("osMajorVersion", Signed(s_.majorVersion));
    Set("osMinorVersion", Signed(s_.minorVersion));
    Set("osBuildNumber", Unsigned16(s_.buildNumber));
    Set("osPlatformId", Signed(s_.platformId));
    const std::string& csd = s_.csdVersion;
    // Looks at 128 characters at most, so a longer text without a zero is shown cut to 128.
    Set("osCSDVersion", UpToZero(reinterpret_cast<const BYTE*>(csd.data()), std::min<std::size_t>(csd.size(), 128)));
  }

  // A name call with the capacity of 30: a name that does not fit fails,
  // and a failure gives empty text.
  static std::string NameCall(const std::string& name, bool fails) {
    // The added one is the terminating zero: 29 characters pass and 30 fail.
    if (fails || name.size() + 1 > 30) return "";
    return UpToZero(reinterpret_cast<const BYTE*>(name.data()), name.size());
  }

  void UserName() {
    const std::string name = NameCall(s_.userName, s_.userNameFails);
    // A failed call, an empty name and a name that starts with a zero all end in the same
    // ".Default".
    Set("osUser", name.empty() ? ".Default" : name);
  }

  void ComputerName() {
    Step("SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ActiveComputerName", [&](const ScriptKey& key) {
      // The system is asked only when the key opens and holds no such value. If the key does not
      // open, or the value does not read as text, there is no call and cmpName stays empty.
      if (Has(key, "ComputerName")) {
        Set("cmpName", Text(key, "ComputerName"));
      } else {
        p_.computerNameAsked = true;
        Set("cmpName", NameCall(s_.computerName, s_.computerNameFails));
      }
    });
  }

  void Display() {
    Set("vidHorzRes", std::to_string(s_.hasScreen ? s_.width : 0));
    Set("vidVertRes", std::to_string(s_.hasScreen ? s_.height : 0));
    Set("vidColorDepth", std::to_string(s_.hasScreen ? s_.bitsPerPixel : 0));
  }

  void Multimedia() {
    // In the order of DeviceKind, which is also the order of the script's devices.
    constexpr const char* kProperties[] = {"sndWaveOut", "sndWaveIn", "sndMIDIOut", "sndMIDIIn", "sndAUX", "sndMixer"};
    for (std::size_t i = 0; i < 6; ++i) {
      const ScriptDevice& device = s_.devices[i];
      // A kind that answers a failure code, or has no device 0, clears its property.
      if ((device.failure && *device.failure != 0) || (!device.failure && !device.present)) {
        Set(kProperties[i], "");
        continue;
      }
      // A failure code of 0 is an answer with a record left as prepared.
      const platform::engine::DeviceCapabilities caps =
          device.failure ? platform::engine::DeviceCapabilities{} : device.caps;
      const std::string& name = caps.productName;
      const std::string shown =
          UpToZero(reinterpret_cast<const BYTE*>(name.data()), std::min<std::size_t>(name.size(), 32));
      const DWORD version = caps.driverVersion;
      // The two low bytes in decimal: 0x0A0B gives " v10.11".
      Set(kProperties[i], shown + " v" + std::to_string((version >> 8) & 0xFF) + "." + std::to_string(version & 0xFF));
    }
  }

  // The printer list: names on the NT family; "<name> on <port>" per port
  // on the 95/98 family, the family being what the version call says.
  void Printer() {
    const bool nt = !s_.versionFails && s_.platformId == 2;
    std::vector<std::string> entries;
    // The index of the default entry, or -1 as long as none was found; isDefault tests it, so the
    // first match stays.
    int current = -1;
    const bool hasDefault = s_.defaultPrinter && !s_.defaultPrinter->pPrinterName.empty();
    const auto isDefault = [&](const platform::PRINTER_INFO& printer) {
      return hasDefault && current < 0 && printer.pPrinterName == s_.defaultPrinter->pPrinterName;
    };
    if (!s_.spoolerFails) {
      for (const platform::PRINTER_INFO& printer : s_.printers) {
        if (nt) {
          // The index is taken before the entry is added, so it is the one the entry is about to
          // get.
          if (isDefault(printer)) current = static_cast<int>(entries.size());
          entries.push_back(printer.pPrinterName);
          continue;
        }
        std::string_view ports = printer.pPortName;
        for (;;) {
          // Without a comma the whole rest is the last port, and the loop ends after it.
          // "LPT1:,FILE:" gives two entries for one printer.
          const auto comma = ports.find(',');
          std::string_view port = ports.substr(0, comma);
          while (!port.empty() && port.front() == ' ') port.remove_prefix(1);
          while (!port.empty() && port.back() == ' ') port.remove_suffix(1);
          if (!port.empty()) {
            const std::string& defaultPort = s_.defaultPrinter ? s_.defaultPrinter->pPortName : std::string();
            // Without a port in the default record, the first port of that printer wins.
            if (isDefault(printer) && (defaultPort.empty() || defaultPort == port))
              current = static_cast<int>(entries.size());
            entries.push_back(printer.pPrinterName + " on " + std::string(port));
          }
          if (comma == std::string_view::npos) break;
          ports.remove_prefix(comma + 1);
        }
      }
    }
    // When no entry matches the default, the first one is shown.
    Set("prnName", entries.empty() ? "" : entries[static_cast<std::size_t>(current >= 0 ? current : 0)]);
  }

  void Drives() {
    std::string letters;
    for (const auto& [letter, drive] : s_.drives)
      if (drive.type > platform::DRIVE_NO_ROOT_DIR) letters.push_back(letter);
    Set("dskAvailableDisks", letters);
    Set("dskDiskCount", std::to_string(letters.size()));
  }

  void SetupLibrary() {
    const std::string& module = s_.setup.moduleName;
    // Takes the part after the last backslash, so "C:\WINDOWS\SYSTEM\DSETUP.DLL" matches while
    // "xdsetup.dll" does not.
    const std::string base =
        module.substr(module.find_last_of('\\') == std::string::npos ? 0 : module.find_last_of('\\') + 1);
    p_.setupModuleFound = !module.empty() && SameName(base, "dsetup.dll");
    const bool answers = p_.setupModuleFound && s_.setup.exportName == "DirectXSetupGetVersion" && s_.setup.result >= 1;
    // The empty text matters later: it sends the family step to the registry for the version.
    Set("drxVersion", answers ? Signed(s_.setup.version) + "." + Signed(s_.setup.revision) : "");
  }

  // --- The NT family

  // The first key below the start whose "FunctionDesc" reads as "Audio";
  // a key holding the value is never searched below.
  std::string SearchDevices(const ScriptKey& parent, const std::string& parentPath) {
    // Goes depth first and in the order of the children, so the first match is the one the tree
    // reaches first and not the one nearest to the top.
    for (const auto& child : parent.children) {
      const std::string path = parentPath + "\\" + child->name;
      // Opens each child by its full path, which notes the request. A refused child is skipped
      // with everything below it.
      if (Open(path) == nullptr) continue;
      if (const ScriptValue* held = child->Value("FunctionDesc")) {
        const auto text = TextOf(*held);
        if (text && *text == "Audio") return path;
        // Reached for another text and for a value that does not read as text; neither ends the
        // search.
        continue;
      }
      if (!child->children.empty()) {
        std::string found = SearchDevices(*child, path);
        if (!found.empty()) return found;
      }
    }
    return "";
  }

  // The raw texts keep their bytes up to the first zero, or all read.
  void GuardedRawText(const ScriptKey& key, std::string_view name, std::size_t capacity, const std::string& property) {
    // A failed read leaves the property as it was and lets the step go on.
    if (const auto bytes = Raw(key, name, capacity)) Set(property, UpToZero(bytes->data(), bytes->size()));
  }

  static std::uint32_t LittleEndian(const std::vector<BYTE>& bytes) {
    std::uint32_t number = 0;
    // Bytes 00,00,00,01 give 0x01000000, or 16777216; absent bytes count as zero.
    for (std::size_t i = 0; i < bytes.size() && i < 4; ++i) number |= std::uint32_t{bytes[i]} << (8 * i);
    return number;
  }

  void NtVideo() {
    std::string device;
    const ScriptKey* map = Open("HARDWARE\\DEVICEMAP\\VIDEO");
    if (map == nullptr) return;
    try {
      // A missing value becomes an empty path and stops further down; an unreadable one returns
      // from the catch. Either way the video properties keep their first values.
      device = Has(*map, "\\Device\\Video0") ? Text(*map, "\\Device\\Video0") : "";
    } catch (const StepEnds&) {
      return;
    }
    if (device.empty()) return;
    const auto found = device.find("Machine\\");
    const std::size_t p = found == std::string::npos ? 0 : found + 1;  // 1-based, 0 when absent
    // In "\REGISTRY\Machine\System" the match is at 10, so p is 11 and the path starts at 18, with
    // "System". Without a match p is 0 and the path starts at 7.
    const std::size_t from = p + 8 - 1;                                // 0-based start of character p + 8
    const std::string adapter = from >= device.size() ? "" : device.substr(from, 255);
    if (adapter.empty()) return;  // names no adapter: the root key is not opened
    const ScriptKey* key = Open(adapter);
    if (key == nullptr) return;
    const std::pair<const char*, const char*> texts[] = {{"HardwareInformation.AdapterString", "vidAdapter"},
                                                         {"HardwareInformation.DacType", "vidDAC"},
                                                         {"HardwareInformation.ChipType", "vidChip"}};
    for (const auto& [name, property] : texts) {
      // A missing value clears its property, whereas one that cannot be read leaves it. No read
      // here throws, so each value is treated on its own.
      if (!Has(*key, name)) {
        Set(property, "");
      } else if (const auto bytes = Raw(*key, name, 255)) {
        Set(property, WideBytesToText(*bytes));
      }
    }
    if (!Has(*key, "HardwareInformation.MemorySize")) {
      Set("vidMemory", "0");
    } else if (const auto bytes = Raw(*key, "HardwareInformation.MemorySize", 4)) {
      Set("vidMemory", Signed(LittleEndian(*bytes)));
    }
  }

  void NtFamily() {
    Step("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", [&](const ScriptKey& key) {
      TextOrClear(key, "RegisteredOrganization", "osRegOrg");
      TextOrClear(key, "RegisteredOwner", "osRegUser");
      TextOrClear(key, "CurrentType", "osVersionName");
      TextOrClear(key, "ProductID", "osSerial");
    });

    std::string found;
    const std::string start = "SYSTEM\\CurrentControlSet\\Enum";
    // If the start key itself does not open, nothing is searched.
    if (const ScriptKey* devices = Open(start)) found = SearchDevices(*devices, start);
    // The key found is opened once more for its description, so its path is among the requests
    // twice.
    if (!found.empty() && !Step(found, [&](const ScriptKey& key) { TextOrClear(key, "DeviceDesc", "sndAdapter"); }))
      Set("sndAdapter", "");

    for (const char* property :
         {"biosName", "biosDate", "biosCopyright", "biosExtendedInfo", "biosVideoDate", "biosVideoVersion"})
      Set(property, "");
    // One key, but four separate steps: an unreadable Identifier does not keep the dates and
    // versions from being read, and the path is requested four times.
    const std::string system = "HARDWARE\\DESCRIPTION\\System";
    Step(system, [&](const ScriptKey& key) {
      if (Has(key, "Identifier")) Set("biosName", Text(key, "Identifier"));
    });
    Step(system, [&](const ScriptKey& key) {
      if (Has(key, "SystemBiosVersion")) GuardedRawText(key, "SystemBiosVersion", 106, "biosCopyright");
    });
    Step(system, [&](const ScriptKey& key) {
      if (Has(key, "SystemBiosDate")) Set("biosDate", Text(key, "SystemBiosDate"));
    });
    Step(system, [&](const ScriptKey& key) {
      if (Has(key, "VideoBiosVersion")) {
        // Does not throw, so the date below is read even if the version was unreadable.
        GuardedRawText(key, "VideoBiosVersion", 151, "biosVideoVersion");
      } else {
        Set("biosVideoVersion", "");
      }
      TextOrClear(key, "VideoBiosDate", "biosVideoDate");
    });

    NtVideo();

    Step("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards\\1",
         [&](const ScriptKey& key) { TextOrClear(key, "Description", "netAdapter"); });

    // The registry is asked only if the setup library gave no version.
    if (Get("drxVersion").empty()) {
      Step("SOFTWARE\\Microsoft\\DirectX", [&](const ScriptKey& key) {
        if (Has(key, "InstalledVersion")) {
          if (const auto bytes = Raw(key, "InstalledVersion", 4)) {
            const std::uint32_t number = LittleEndian(*bytes);
            // Bytes 03,00,00,00 give "3.0". A value without any bytes gives "0.0", which counts as
            // a version and keeps the text below from being read.
            Set("drxVersion", std::to_string(number & 0xFF) + "." + std::to_string((number >> 8) & 0xFF));
          }
        }
        // Covers both a missing and an unreadable InstalledVersion.
        if (Get("drxVersion").empty() && Has(key, "Version")) Set("drxVersion", Text(key, "Version"));
      });
    }
  }

  // --- The 95/98 family

  void WindowsFamily() {
    // Tells the caller that firmware reads are expected; on NT the mark stays unset.
    p_.readsFirmware = true;
    Step("SOFTWARE\\Microsoft\\Windows\\CurrentVersion", [&](const ScriptKey& key) {
      TextOrClear(key, "RegisteredOrganization", "osRegOrg");
      TextOrClear(key, "RegisteredOwner", "osRegUser");
      TextOrClear(key, "Version", "osVersionName");
      TextOrClear(key, "ProductID", "osSerial");
    });
    Step("System\\CurrentControlSet\\Services\\Class\\MEDIA\\0000",
         [&](const ScriptKey& key) { TextOrClear(key, "DriverDesc", "sndAdapter"); });

    Set("biosName", BiosText(0xFE061));
    Set("biosDate", BiosText(0xFFFF5));
    Set("biosCopyright", BiosText(0xFE091));
    Set("biosExtendedInfo", BiosText(0xFEC71));
    // This family has no source for the two video BIOS facts.
    Set("biosVideoDate", "");
    Set("biosVideoVersion", "");

    Step("System\\CurrentControlSet\\Services\\Class\\Display\\0000",
         [&](const ScriptKey& key) { TextOrClear(key, "DriverDesc", "vidAdapter"); });
    Step("System\\CurrentControlSet\\Services\\Class\\Display\\0000\\INFO", [&](const ScriptKey& key) {
      TextOrClear(key, "DACType", "vidDAC");
      TextOrClear(key, "ChipType", "vidChip");
      // Adds to what ChipType gave, so it has to follow it. If Revision does not read as text, the
      // chip stays without the " Rev " part and the step ends before the memory size.
      if (Has(key, "Revision")) Set("vidChip", Get("vidChip") + " Rev " + Text(key, "Revision"));
      Set("vidMemory", Has(key, "VideoMemory") ? std::to_string(Integer(key, "VideoMemory")) : "0");
    });
    Step("Enum\\Monitor\\Default_Monitor\\0001",
         [&](const ScriptKey& key) { TextOrClear(key, "DeviceDesc", "monName"); });
    Step("System\\CurrentControlSet\\Services\\Class\\Net\\0001",
         [&](const ScriptKey& key) { TextOrClear(key, "DriverDesc", "netAdapter"); });
    if (Get("drxVersion").empty()) {
      Step("SOFTWARE\\Microsoft\\DirectX", [&](const ScriptKey& key) {
        // InstalledVersion is not looked at on this family.
        if (Has(key, "Version")) Set("drxVersion", Text(key, "Version"));
      });
    }
  }

  // A reference, which is enough because a Prediction lives only as long as the call to
  // PredictSnapshot.
  const MachineScript& s_;
  PredictedSnapshot p_;
};

}  // namespace

// Reads the script and changes nothing, so it can be called before or after the machine is
// installed.
PredictedSnapshot PredictSnapshot(const MachineScript& script) { return Prediction(script).Run(); }

}  // namespace velmar::testing
