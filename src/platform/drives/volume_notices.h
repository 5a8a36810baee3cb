// The watch of the mount table. The kernel marks /proc/self/mountinfo with
// POLLPRI whenever a mount comes or goes in the process's mount namespace; an
// event loop polls the descriptor for it, then asks which volumes arrived and
// which left.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "platform/base/unique_fd.h"
#include "platform/drives/drives.h"

namespace trimwell::platform {

class MountTableWatch {
 public:
  // Opens the mount table; Fd() is -1 when it cannot be opened.
  MountTableWatch();

  // The descriptor to poll for POLLPRI (a QSocketNotifier of type Exception).
  int Fd() const { return fd_.get(); }

  // Waits at most `limit` for the mount table to change, for callers without
  // an event loop. True when it changed.
  bool WaitForChange(std::chrono::milliseconds limit) const;

  // Rereads the mount table and rebuilds the drive table from it. None when
  // the table reads as at the last look (a wake-up with nothing new); else
  // the letters whose volumes arrived and left, both empty when only mounts
  // that are no drive changed.
  std::optional<VolumeChanges> TakeChanges();

 private:
  UniqueFd fd_;
  std::string lastText_;
};

}  // namespace trimwell::platform
