#include "platform/host/facts/device_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/encoding/ascii.h"
#include "platform/host/facts/fact_text.h"

namespace platform::host {
namespace {

// Bounds against a stray huge file or line; the databases as distributions
// ship them are about 1.4 MB (pci.ids) and 0.7 MB (usb.ids).
constexpr std::size_t kDatabaseLimit = 16u << 20;
constexpr std::size_t kLineLimit = 4096;
constexpr std::size_t kChunk = 64 * 1024;

constexpr std::string_view kPciDatabases[] = {"/usr/share/misc/pci.ids", "/usr/share/hwdata/pci.ids",
                                              "/usr/share/pci.ids"};
constexpr std::string_view kUsbDatabases[] = {"/usr/share/misc/usb.ids", "/usr/share/hwdata/usb.ids",
                                              "/var/lib/usbutils/usb.ids", "/usr/share/usb.ids"};

// The databases write their numbers in lower case, and the search for a
// vendor's line looks for that spelling; every line is read by the same
// rule, so that an answer never depends on where a read cuts the file.
int LowerCaseHexDigit(char c) { return c >= 'A' && c <= 'F' ? -1 : HexDigitValue(c); }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A line "<4 hex digits><blanks><name>": its number and name, when it is one.
// A line longer than the limit is no entry, nor is a name that holds a
// control character, which no device's name does.
bool ParseEntry(std::string_view line, std::uint16_t& id, std::string_view& name) {
  if (line.size() < 6 || line.size() > kLineLimit) return false;
  unsigned value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const int digit = LowerCaseHexDigit(line[i]);
    if (digit < 0) return false;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  if (!IsBlank(line[4])) return false;
  std::size_t start = 5;
  while (start < line.size() && IsBlank(line[start])) ++start;
  std::size_t end = line.size();
  while (end > start && (IsBlank(line[end - 1]) || line[end - 1] == '\r')) --end;
  if (end == start || !IsPlainText(line.substr(start, end - start))) return false;
  id = static_cast<std::uint16_t>(value);
  name = line.substr(start, end - start);
  return true;
}

// The C library's substring search: many times faster over a large text
// than a search that stops at every occurrence of the pattern's first
// character, here every line end.
std::size_t Find(std::string_view text, std::string_view pattern) {
  const void* at = ::memmem(text.data(), text.size(), pattern.data(), pattern.size());
  return at == nullptr ? std::string_view::npos : static_cast<std::size_t>(static_cast<const char*>(at) - text.data());
}

bool IsComment(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  return i == line.size() || line[i] == '#' || line[i] == '\r';
}

// Looks for one device, a line at a time: first the vendor's own line (not
// indented), then its device lines, up to the next line that is not indented.
class Search {
 public:
  Search(std::uint16_t vendor, std::uint16_t device) : vendor_(vendor), device_(device) {
    static constexpr char kDigits[] = "0123456789abcdef";
    vendorLineStart_ = "\n";
    for (int shift = 12; shift >= 0; shift -= 4) vendorLineStart_ += kDigits[(vendor >> shift) & 0xF];
  }

  // While the vendor's line is still to come, only lines that begin with
  // its number matter: "\n" and the number as the databases write it, in
  // lower case.
  bool WantsVendor() const { return !inVendor_; }
  std::string_view VendorLineStart() const { return vendorLineStart_; }

  // False once the search is over, found or not. A line longer than the
  // limit comes cut to its first kLineLimit + 1 bytes: it is no entry, but
  // it still counts as a line, so an overlong vendor line ends the block.
  bool Take(std::string_view line) {
    std::uint16_t id = 0;
    std::string_view name;
    if (!inVendor_) {
      if (!line.empty() && line[0] != '\t' && ParseEntry(line, id, name) && id == vendor_) {
        inVendor_ = true;
        vendorName_ = name;
      }
      return true;
    }
    if (IsComment(line)) return true;
    if (line[0] != '\t') return false;
    if (line.size() > 1 && line[1] == '\t') return true;  // a subsystem of the device before
    if (ParseEntry(line.substr(1), id, name) && id == device_) {
      found_ = DeviceName{vendorName_, std::string(name)};
      return false;
    }
    return true;
  }

  std::optional<DeviceName>& Found() { return found_; }

 private:
  std::uint16_t vendor_;
  std::uint16_t device_;
  std::string vendorLineStart_;
  bool inVendor_ = false;
  std::string vendorName_;
  std::optional<DeviceName> found_;
};

// Takes a database in pieces as they are read and hands its lines to the
// search; lines before the vendor's are skipped without being looked at.
class Scanner {
 public:
  explicit Scanner(Search& search) : search_(search) {}

  bool Searching() const { return searching_; }

  void Feed(std::string_view piece) {
    if (!carry_.empty() && searching_) {
      const auto end = piece.find('\n');
      Carry(piece.substr(0, end));
      if (end == std::string_view::npos) return;
      searching_ = search_.Take(carry_);
      carry_.clear();
      piece.remove_prefix(end + 1);
      atLineStart_ = true;
    }
    while (searching_ && !piece.empty()) {
      if (search_.WantsVendor() && !(atLineStart_ && piece.starts_with(search_.VendorLineStart().substr(1)))) {
        // Jump to the next line that begins with the vendor's number.
        const auto at = Find(piece, search_.VendorLineStart());
        if (at == std::string_view::npos) {
          // Only the start of a line that the piece cuts is kept, to be
          // completed by the next piece; the rest of a skipped line is not.
          const auto lastEnd = piece.rfind('\n');
          if (lastEnd != std::string_view::npos) {
            piece.remove_prefix(lastEnd + 1);
            atLineStart_ = true;
          }
          if (atLineStart_) Carry(piece);
          return;
        }
        piece.remove_prefix(at + 1);
      }
      const auto end = piece.find('\n');
      if (end == std::string_view::npos) {
        Carry(piece);
        return;
      }
      searching_ = search_.Take(piece.substr(0, std::min(end, kLineLimit + 1)));
      piece.remove_prefix(end + 1);
      atLineStart_ = true;
    }
  }

  // The last line, when the text does not end in a line end.
  void Finish() {
    if (searching_ && !carry_.empty()) searching_ = search_.Take(carry_);
    carry_.clear();
  }

 private:
  // Collects the start of a line a piece cut, up to one byte beyond the
  // limit: enough to tell an overlong line, which is no entry, from others.
  void Carry(std::string_view part) {
    if (carry_.size() <= kLineLimit) carry_.append(part.substr(0, kLineLimit + 1 - carry_.size()));
  }

  Search& search_;
  std::string carry_;
  bool atLineStart_ = true;  // the next piece begins a line: the file's first line has no line end before it
  bool searching_ = true;
};

// Feeds a regular file to the scanner; false when it cannot be read.
bool ScanFile(const std::string& path, Scanner& scanner) {
  // O_NONBLOCK: a named pipe or a device must not hold the caller.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return false;
  }
  std::vector<char> buffer(kChunk);
  std::size_t total = 0;
  while (scanner.Searching() && total < kDatabaseLimit) {
    const ssize_t n = read(fd, buffer.data(), buffer.size());
    if (n <= 0) break;
    total += static_cast<std::size_t>(n);
    scanner.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
  }
  scanner.Finish();
  close(fd);
  return true;
}

}  // namespace

std::optional<DeviceName> LookUpIdName(std::string_view database, std::uint16_t vendor, std::uint16_t device) {
  Search search(vendor, device);
  Scanner scanner(search);
  scanner.Feed(database);
  scanner.Finish();
  return std::move(search.Found());
}

std::optional<DeviceName> DeviceNames::Name(Answers& answers, std::span<const std::string_view> databases,
                                            std::uint16_t vendor, std::uint16_t device) {
  const auto known = answers.find({vendor, device});
  if (known != answers.end()) return known->second;
  Search search(vendor, device);
  Scanner scanner(search);
  for (std::string_view database : databases)
    if (ScanFile(root_.PathOf(database), scanner)) break;  // the first database there is the one
  answers.emplace(std::make_pair(vendor, device), search.Found());
  return search.Found();
}

std::optional<DeviceName> DeviceNames::PciName(std::uint16_t vendor, std::uint16_t device) {
  return Name(pci_, kPciDatabases, vendor, device);
}

std::optional<DeviceName> DeviceNames::UsbName(std::uint16_t vendor, std::uint16_t product) {
  return Name(usb_, kUsbDatabases, vendor, product);
}

}  // namespace platform::host
