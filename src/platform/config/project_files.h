// Small text files that a project keeps in its folders for the programs that
// work on it (trimwell-cli's options file, .editorconfig), read by host path.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/io_error.h"

namespace trimwell::platform {

// The largest project file read; a larger one is refused (EFBIG).
inline constexpr int64_t kLargestProjectFile = 1 << 20;

struct ProjectFile {
  std::string bytes;
  // Whether the file belongs to the user running the program or to root:
  // only then may it choose what a run does to that user's files.
  bool ownedByUserOrRoot = false;
  unsigned owner = 0;  // the owner's user id
};

// Reads the project file at `hostPath`, links followed. False with ENOENT
// when there is none (or a folder of the path is missing, or the path is
// longer than the system takes); false with the
// reason when it is there but cannot be read, is not a regular file (a FIFO
// is never waited on), or is larger than kLargestProjectFile.
bool ReadProjectFile(const std::string& hostPath, ProjectFile& file, IoError& error);

// The host folder that holds `hostPath` ("/a/b" for "/a/b/c", "/" for "/a");
// empty for "/" itself.
std::string HostParentFolder(const std::string& hostPath);

}  // namespace trimwell::platform
