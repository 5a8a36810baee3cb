// A folder's stream of names (opendir, fdopendir) closed when it goes out of
// scope, so that no early return leaks it or the descriptor under it.
#pragma once

#include <dirent.h>

#include <memory>
#include <string>

#include "platform/base/unique_fd.h"

namespace trimwell::platform {

struct CloseDirStream {
  void operator()(DIR* dir) const { closedir(dir); }
};
using UniqueDir = std::unique_ptr<DIR, CloseDirStream>;

// The names of the folder at a host path; empty when it cannot be opened.
inline UniqueDir OpenDirStream(const std::string& hostPath) {
  return UniqueDir(opendir(hostPath.c_str()));
}

// The names of the folder `fd` is open on. The stream owns the descriptor
// from then on; when no stream can be made, the descriptor is closed all
// the same.
inline UniqueDir OpenDirStream(UniqueFd fd) {
  UniqueDir dir(fdopendir(fd.get()));
  if (dir) fd.release();
  return dir;
}

}  // namespace trimwell::platform
