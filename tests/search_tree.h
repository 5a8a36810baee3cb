// A temporary drive with helpers to lay out a small tree of files, folders
// and links in it.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "temp_dir.h"

namespace trimwell::test {

class SearchTree : public TempDrive {
 public:
  explicit SearchTree(char letter = 'S') : TempDrive(letter) {}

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
};

}  // namespace trimwell::test
