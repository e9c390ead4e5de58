/*
 * Reads a registry written as text and builds it in a tree, line by line. A bracketed line makes a
 * key current, and each value line after it is parsed by ReadValue and stored in that key.
 * LineReader consumes a line from the front and turns a mismatch into an exception carrying the
 * line number. Keys and values are added as they are read, so those from lines before a faulty one
 * stay in the tree.
 */
#include "platform/fake/registry_description.h"

#include <cctype>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/encoding/little_endian.h"

namespace platform::fake {
namespace {

// Carriage returns count as blanks, so descriptions with Windows line ends read the same.
std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// A cursor over one line: what has been read is cut from the front of the view. It does not own
// the text, which must outlive it.
class LineReader {
 public:
  LineReader(std::string_view line, int number) : rest_(line), number_(number) {}

  [[noreturn]] void Fail(const std::string& what) const {
    throw std::invalid_argument("registry description, line " + std::to_string(number_) + ": " + what);
  }

  // On a mismatch nothing is consumed, so callers can try one form after another.
  bool Consume(std::string_view prefix) {
    if (rest_.substr(0, prefix.size()) != prefix) return false;
    rest_.remove_prefix(prefix.size());
    return true;
  }

  void Expect(std::string_view prefix) {
    if (!Consume(prefix)) Fail("expected " + std::string(prefix));
  }

  void SkipBlanks() { rest_ = Trim(rest_); }
  bool AtEnd() const { return rest_.empty(); }
  std::string_view Rest() const { return rest_; }

  // A text in quotes, with its escapes resolved.
  std::string QuotedText() {
    Expect("\"");
    std::string text;
    while (!rest_.empty() && rest_.front() != '"') {
      char c = rest_.front();
      rest_.remove_prefix(1);
      if (c == '\\') {
        if (rest_.empty()) Fail("unfinished escape");
        c = rest_.front();
        rest_.remove_prefix(1);
        if (c == 'x') {
          // Exactly two digits are taken, so \x412 gives "A" followed by "2". The result goes
          // straight into the text, which lets \x22 stand for a quote without ending it.
          c = static_cast<char>(HexNumber(2, 2));
        } else if (c != '"' && c != '\\') {
          Fail("unknown escape \\" + std::string(1, c));
        }
      }
      text.push_back(c);
    }
    Expect("\"");
    return text;
  }

  // Between `fewest` and `most` hexadecimal digits.
  unsigned long HexNumber(std::size_t fewest, std::size_t most) {
    // Digits beyond `most` are left unread for the caller's next check: dword:123456789 takes
    // eight and then fails on the 9 as unexpected text.
    std::size_t n = 0;
    while (n < rest_.size() && n < most && std::isxdigit(static_cast<unsigned char>(rest_[n]))) ++n;
    if (n < fewest) Fail("expected a hexadecimal number");
    // strtoul needs a closing zero, which a view does not have, hence the copy.
    const unsigned long value = std::strtoul(std::string(rest_.substr(0, n)).c_str(), nullptr, 16);
    rest_.remove_prefix(n);
    return value;
  }

  // Comma-separated bytes in hexadecimal, up to the end of the line.
  std::vector<BYTE> HexBytes() {
    std::vector<BYTE> bytes;
    SkipBlanks();
    // An empty list gives no bytes, and a comma after the last byte is accepted.
    while (!AtEnd()) {
      bytes.push_back(static_cast<BYTE>(HexNumber(1, 2)));
      SkipBlanks();
      if (!AtEnd()) Expect(",");
      SkipBlanks();
    }
    return bytes;
  }

 private:
  std::string_view rest_;
  int number_;
};

std::vector<BYTE> TextWithZero(const std::string& text) {
  std::vector<BYTE> bytes(text.begin(), text.end());
  bytes.push_back(0);
  return bytes;
}

void ReadValue(LineReader& line, engine::RegistryKey& key) {
  // @ stands for the empty name, which in a registry is the key's default value.
  const std::string name = line.Consume("@") ? std::string() : line.QuotedText();
  line.SkipBlanks();
  line.Expect("=");
  line.SkipBlanks();

  DWORD type = REG_SZ;
  std::vector<BYTE> data;
  if (line.Rest().starts_with("\"")) {
    data = TextWithZero(line.QuotedText());
  } else if (line.Consume("expand:")) {
    type = REG_EXPAND_SZ;
    data = TextWithZero(line.QuotedText());
  } else if (line.Consume("multi:")) {
    type = REG_MULTI_SZ;
    // Each item keeps its own zero and one more ends the list: "a","b" becomes a, 0, b, 0, 0. At
    // least one item is required.
    do {
      line.SkipBlanks();
      const std::vector<BYTE> item = TextWithZero(line.QuotedText());
      data.insert(data.end(), item.begin(), item.end());
      line.SkipBlanks();
    } while (line.Consume(","));
    data.push_back(0);
  } else if (line.Consume("dword:")) {
    type = REG_DWORD;
    // The lowest byte comes first: dword:1 is stored as 01 00 00 00.
    const auto bytes = LittleEndianBytes(static_cast<DWORD>(line.HexNumber(1, 8)));
    data.assign(bytes.begin(), bytes.end());
  } else if (line.Consume("hex(")) {
    // The type in the brackets is itself hexadecimal, so hex(10) means type 16.
    type = static_cast<DWORD>(line.HexNumber(1, 8));
    line.Expect("):");
    data = line.HexBytes();
  } else if (line.Consume("hex:")) {
    type = REG_BINARY;
    data = line.HexBytes();
  } else {
    line.Fail("unknown value form: " + std::string(line.Rest()));
  }
  line.SkipBlanks();
  if (!line.AtEnd()) line.Fail("unexpected text after the value: " + std::string(line.Rest()));
  key.SetValue(name, type, std::move(data));
}

}  // namespace

void DescribeRegistry(engine::RegistryTree& tree, std::string_view description) {
  engine::RegistryKey* key = nullptr;
  int number = 0;
  while (!description.empty()) {
    const auto end = description.find('\n');
    LineReader line(Trim(description.substr(0, end)), ++number);
    // Without a final newline the last line takes all that remains, and the description is then
    // emptied to end the loop.
    description.remove_prefix(end == std::string_view::npos ? description.size() : end + 1);
    // Blank lines and comments are skipped only after being counted, so reported numbers match the
    // text.
    if (line.AtEnd() || line.Consume(";")) continue;

    try {
      if (line.Consume("[")) {
        // The first ] ends the path, so a key name cannot contain one.
        const auto close = line.Rest().find(']');
        if (close == std::string_view::npos) line.Fail("a key name ends with ]");
        const std::string path(line.Rest().substr(0, close));
        line.Expect(path + "]");
        line.SkipBlanks();
        key = &tree.AddKey(path);
        if (line.Consume("no-full-access")) key->RefuseFullAccess();
        line.SkipBlanks();
        if (!line.AtEnd()) line.Fail("unexpected text after the key: " + std::string(line.Rest()));
      } else {
        if (key == nullptr) line.Fail("a value comes after the key it belongs to");
        ReadValue(line, *key);
      }
    } catch (const std::invalid_argument& error) {
      const std::string what = error.what();
      // The reader's own errors already name the line and pass unchanged; an invalid_argument from
      // the tree or key gets the line number added here.
      if (what.starts_with("registry description")) throw;
      line.Fail(what);
    }
  }
}

}  // namespace platform::fake
