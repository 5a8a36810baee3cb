// A fresh host folder for one test, mapped to a drive letter, with helpers to
// write, read and list its files by name.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/drives/paths.h"

namespace trimwell::test {

class TempDrive {
 public:
  explicit TempDrive(char letter = 'T') : letter_(letter) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "trimwell-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    platform::MapDrive(letter_, root_);
  }
  ~TempDrive() {
    platform::UnmapDrive(letter_);
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  TempDrive(const TempDrive&) = delete;
  TempDrive& operator=(const TempDrive&) = delete;

  const std::string& root() const { return root_; }
  // The host path and the Windows-style path of a name in the folder, given
  // with "/" separators: "site/a.htm" is "T:\\site\\a.htm".
  std::string Host(const std::string& name) const { return root_ + "/" + name; }
  std::string Win(const std::string& name) const {
    std::string out = std::string(1, letter_) + ":\\" + name;
    std::replace(out.begin(), out.end(), '/', '\\');
    return out;
  }

  // Creates or truncates the file, writes `bytes` and sets `mode`.
  void Write(const std::string& name, const std::string& bytes, mode_t mode = 0644) const {
    {
      std::ofstream out(Host(name), std::ios::binary | std::ios::trunc);
      out << bytes;
      if (!out) throw std::runtime_error("cannot write " + name);
    }
    if (chmod(Host(name).c_str(), mode) != 0) throw std::runtime_error("cannot chmod " + name);
  }

  std::string Read(const std::string& name) const {
    std::ifstream in(Host(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Every name in the folder, hidden ones included, sorted.
  std::vector<std::string> List() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root_))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  char letter_;
  std::string root_;
};

}  // namespace trimwell::test
