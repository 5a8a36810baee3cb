// A fresh host folder mapped to a drive letter, with helpers to lay out a
// small tree of files, folders and links in it.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "platform/paths.h"

namespace trimwell::test {

class SearchTree {
 public:
  explicit SearchTree(char letter = 'S') : letter_(letter) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "trimwell-search-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    platform::MapDrive(letter_, root_);
  }
  ~SearchTree() {
    platform::UnmapDrive(letter_);
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  SearchTree(const SearchTree&) = delete;
  SearchTree& operator=(const SearchTree&) = delete;

  const std::string& root() const { return root_; }
  // The host path of a name given with "/" separators.
  std::string Host(const std::string& rel) const { return root_ + "/" + rel; }
  // The drive's path of a name given with "/" separators: "S:\site\a.htm".
  std::string Win(const std::string& rel) const {
    std::string out = std::string(1, letter_) + ":\\" + rel;
    for (char& c : out)
      if (c == '/') c = '\\';
    return out;
  }

  // Creates a file (and the folders above it).
  void File(const std::string& rel, const std::string& bytes = "  <p>\n",
            mode_t mode = 0644) const {
    std::filesystem::create_directories(std::filesystem::path(Host(rel)).parent_path());
    std::ofstream(Host(rel), std::ios::binary) << bytes;
    if (chmod(Host(rel).c_str(), mode) != 0) throw std::runtime_error("cannot chmod " + rel);
  }
  void Folder(const std::string& rel) const { std::filesystem::create_directories(Host(rel)); }
  void Link(const std::string& rel, const std::string& target) const {
    std::filesystem::create_symlink(target, Host(rel));
  }

 private:
  char letter_;
  std::string root_;
};

}  // namespace trimwell::test
