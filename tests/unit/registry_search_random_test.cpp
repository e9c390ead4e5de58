// FindKeyByValue over thousands of random registry trees, each checked
// against a plain search written here from the rules of the search.
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/fake/fake_machine.h"
#include "sysinfo/brisel_sys_info.h"

namespace {

using platform::BYTE;
using platform::DWORD;
using platform::fake::FakeMachine;

// Makes random key trees as plain models, copies each into a fake registry and requires
// FindKeyByValue to give the same path as a simple recursive search over the model. The seed fixes
// the tree and the wanted text, and it is traced so that a failing tree can be made again. The
// vectors' order matters: it becomes the registry's enumeration order and so decides which of
// several matches comes first.
struct ModelValue {
  std::string name;
  DWORD type;
  std::vector<BYTE> data;
};

struct ModelKey {
  std::string name;
  // A refused key does not open for full access, so the search passes over it and everything below
  // it.
  bool refused = false;
  std::vector<ModelValue> values;
  std::vector<ModelKey> children;
};

std::string Lower(std::string text) {
  // The cast keeps bytes above 127 from reaching tolower as negative numbers, which is undefined.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// --- The reference search ---

// What reading the value as text gives, or nothing when that read fails.
std::optional<std::string> TextOf(const ModelValue& value) {
  // Comes before the type check: empty data of any type reads as empty text and can match an empty
  // wanted text.
  if (value.data.empty()) return std::string();
  if (value.type != platform::REG_SZ && value.type != platform::REG_EXPAND_SZ) return std::nullopt;
  std::string text;
  for (BYTE b : value.data) {
    if (b == 0) break;
    text.push_back(static_cast<char>(b));
  }
  return text;
}

// Gives the path of the first match in depth-first order, or an empty string. A found path
// contains at least one backslash, so empty can only mean no match. Only children are compared, so
// the values of the start key play no part.
std::string ReferenceSearch(const ModelKey& key, const std::string& path, const std::string& valueName,
                            const std::string& wanted) {
  for (const ModelKey& child : key.children) {
    if (child.refused) continue;
    const std::string childPath = path + "\\" + child.name;
    const ModelValue* held = nullptr;
    for (const ModelValue& value : child.values)
      if (Lower(value.name) == Lower(valueName)) held = &value;
    if (held != nullptr) {
      const auto text = TextOf(*held);
      if (text && *text == wanted) return childPath;
      // A key that holds the value ends its branch even when the text differs or cannot be read;
      // only keys without it are searched further down.
      continue;
    }
    const std::string below = ReferenceSearch(child, childPath, valueName, wanted);
    if (!below.empty()) return below;
  }
  return {};
}

// --- Random trees ---

class TreeMaker {
 public:
  explicit TreeMaker(unsigned seed) : random_(seed) {}

  ModelKey Make() {
    ModelKey root;
    root.name = "Enum";
    root.refused = Chance(0.03);
    keys_ = 0;
    // One tree in twenty may reach 60 levels to test deep recursion; the others stay within 6. A
    // limit of 1 gives a root without children.
    maxDepth_ = Chance(0.05) ? 60 : Number(1, 6);
    Fill(root, 1);
    return root;
  }

  // Draws from the same generator as Make, so the order of the two calls is part of what a seed
  // stands for.
  std::string Wanted() { return Pick<std::string>({"Audio", "audio", "Audi", "", "Audio\x01"}); }

 private:
  bool Chance(double p) { return std::bernoulli_distribution(p)(random_); }
  int Number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  template <typename T>
  T Pick(std::initializer_list<T> items) {
    return *(items.begin() + Number(0, static_cast<int>(items.size()) - 1));
  }

  std::string Name() {
    // Exactly 15 characters, matching the index range 0 to 14 below. Few letters in both cases
    // make names that differ only in case likely; a backslash is left out because it separates
    // path parts.
    static const std::string letters = "aAbBcC01_ .-~{}";
    std::string name;
    for (int i = Number(1, 6); i > 0; --i) name.push_back(letters[static_cast<std::size_t>(Number(0, 14))]);
    return name;
  }

  std::vector<BYTE> Bytes(int most) {
    std::vector<BYTE> bytes(static_cast<std::size_t>(Number(0, most)));
    for (BYTE& b : bytes) b = static_cast<BYTE>(Chance(0.3) ? 0 : Number(1, 255));
    return bytes;
  }

  ModelValue Value() {
    ModelValue value;
    value.name = Pick<std::string>({"FunctionDesc", "functiondesc", "FUNCTIONDESC", "FunctionDescX", "DeviceDesc", ""});
    value.type = Pick<DWORD>({platform::REG_SZ, platform::REG_SZ, platform::REG_EXPAND_SZ, platform::REG_MULTI_SZ,
                              platform::REG_DWORD, platform::REG_BINARY, platform::REG_NONE, platform::REG_QWORD});
    const bool text = value.type == platform::REG_SZ || value.type == platform::REG_EXPAND_SZ;
    // Three in ten text values go on to the branches below and get empty or random bytes instead.
    if (text && Chance(0.7)) {
      const std::string body = Pick<std::string>({"Audio", "audio", "Audi", "", "Audio\x01", "Audio "});
      value.data.assign(body.begin(), body.end());
      // Terminated, unterminated, or followed by more bytes after the zero.
      if (Chance(0.8)) value.data.push_back(0);
      // After a zero the extra byte is ignored, so "Audio" still matches; without the zero the
      // text becomes "AudioX".
      if (Chance(0.2)) value.data.push_back('X');
    } else if (Chance(0.2)) {
      value.data = {};
    } else {
      value.data = Bytes(12);
    }
    return value;
  }

  void Fill(ModelKey& key, int depth) {
    for (int i = Number(0, 3); i > 0; --i) {
      ModelValue value = Value();
      bool clash = false;
      // Names that differ only in case are one value in the registry. Keeping both in the model
      // would let the second overwrite the first there and make the two searches disagree.
      for (const ModelValue& held : key.values) clash = clash || Lower(held.name) == Lower(value.name);
      if (!clash) key.values.push_back(std::move(value));
    }
    // The key count is checked on entry, so the calls already running may take it somewhat above
    // 400.
    if (depth >= maxDepth_ || keys_ > 400) return;
    // Deep trees get at least one child per level so that they reach their depth, and at most two
    // so that they stay narrow.
    const int children = maxDepth_ > 6 ? Number(1, 2) : Number(0, 4);
    for (int i = 0; i < children; ++i) {
      ModelKey child;
      child.name = Name();
      bool clash = false;
      for (const ModelKey& held : key.children) clash = clash || Lower(held.name) == Lower(child.name);
      if (clash) continue;
      child.refused = Chance(0.08);
      ++keys_;
      Fill(child, depth + 1);
      key.children.push_back(std::move(child));
    }
  }

  std::mt19937 random_;
  int keys_ = 0;
  int maxDepth_ = 0;
};

void Build(platform::engine::RegistryKey& parent, const ModelKey& model) {
  platform::engine::RegistryKey& key = parent.AddSubkey(model.name);
  // Keys below a refused one are still built, so a search that wrongly entered it could find a
  // match there.
  key.RefuseFullAccess(model.refused);
  for (const ModelValue& value : model.values) key.SetValue(value.name, value.type, value.data);
  for (const ModelKey& child : model.children) Build(key, child);
}

TEST(RegistrySearchRandom, AgreesWithThePlainSearchOnRandomTrees) {
  constexpr unsigned kTrees = 3000;
  int found = 0;
  for (unsigned seed = 1; seed <= kTrees; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    TreeMaker maker(seed);
    const ModelKey tree = maker.Make();
    const std::string wanted = maker.Wanted();
    const std::string valueName = seed % 7 == 0 ? "functionDESC" : "FunctionDesc";

    // A new machine for each seed keeps trees and handles of earlier rounds out of the result.
    FakeMachine machine;
    Build(machine.registry.Tree().AddKey("SYSTEM\\CurrentControlSet"), tree);
    const std::string start = seed % 50 == 0 ? "SYSTEM\\CurrentControlSet\\Missing" : "SYSTEM\\CurrentControlSet\\Enum";
    // The reference search does not look at the start key itself, so a refused or missing start is
    // settled here.
    const std::string expected =
        tree.refused || seed % 50 == 0 ? "" : ReferenceSearch(tree, start, valueName, wanted);

    // The old content must be replaced even when nothing is found.
    std::string result = "stale";
    ASSERT_NO_THROW(sysinfo::TBriselSysInfo::FindKeyByValue(start, valueName, wanted, result));
    ASSERT_EQ(result, expected);
    ASSERT_EQ(machine.registry.OpenHandleCount(), 0u);
    found += expected.empty() ? 0 : 1;
  }
  // The trees must exercise both outcomes for the comparison to mean anything.
  EXPECT_GT(found, 100);
  EXPECT_LT(found, static_cast<int>(kTrees) - 100);
}

}  // namespace
