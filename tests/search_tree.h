// A temporary drive with helpers to lay out a small tree of files, folders
// and links in it.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace trimwell::test {

class SearchTree : public TempDrive {
 public:
  explicit SearchTree(char letter = 'S') : TempDrive(letter) {}
  ~SearchTree() {
    for (auto it = madeAt_.rbegin(); it != madeAt_.rend(); ++it) {
      int fd = open(Host(it->rel).c_str(), O_RDONLY | O_DIRECTORY);
      unlinkat(fd, it->name.c_str(), it->folder ? AT_REMOVEDIR : 0);
      close(fd);
    }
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
  // Creates a file or a folder `name` in the folder `rel` through the
  // folder's descriptor, so that its own path may be longer than the system
  // takes; removed the same way when the tree goes.
  void MakeAt(const std::string& rel, const std::string& name, bool folder) {
    int fd = open(Host(rel).c_str(), O_RDONLY | O_DIRECTORY);
    int made = folder ? mkdirat(fd, name.c_str(), 0755)
                      : close(openat(fd, name.c_str(), O_WRONLY | O_CREAT, 0644));
    close(fd);
    if (fd < 0 || made != 0) throw std::runtime_error("cannot make " + name + " in " + rel);
    madeAt_.push_back({rel, name, folder});
  }

 private:
  struct Made {
    std::string rel, name;
    bool folder;
  };
  std::vector<Made> madeAt_;
};

}  // namespace trimwell::test
