// A made-up machine tree: a temporary folder that tests fill with a few
// files, removed with everything in it at the end of the scope.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace velmar::testing {

class TemporaryTree {
 public:
  TemporaryTree() {
    std::string folder = (std::filesystem::temp_directory_path() / "velmar-tree-XXXXXX").string();
    if (::mkdtemp(folder.data()) != nullptr)
      root_ = folder;
    else
      ADD_FAILURE() << "cannot make a temporary folder for a machine tree";
  }
  ~TemporaryTree() {
    std::error_code ignored;
    if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
  }
  TemporaryTree(const TemporaryTree&) = delete;
  TemporaryTree& operator=(const TemporaryTree&) = delete;

  // Whether the folder could be made; without it Root() is empty and
  // nothing is written, least of all to this machine's own files.
  bool ok() const { return !root_.empty(); }
  const std::string& Root() const { return root_; }

  // The file at `path` (from the root) with `content`, its folders made.
  void Write(const std::string& path, std::string_view content) const {
    if (!ok()) return;
    const std::filesystem::path file = root_ + path;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
  }
  void Folder(const std::string& path) const {
    if (ok()) std::filesystem::create_directories(root_ + path);
  }

 private:
  std::string root_;
};

}  // namespace velmar::testing
