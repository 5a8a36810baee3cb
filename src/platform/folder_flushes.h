// Folders whose names changed, flushed later and once each: a run that
// replaces many files of one folder then waits for the disk once for the
// folder's names, not once for each file.
#pragma once

#include <cstdint>
#include <deque>
#include <utility>

#include "platform/files.h"
#include "platform/unique_fd.h"

namespace trimwell::platform {

class FolderFlushes {
 public:
  FolderFlushes() = default;
  FolderFlushes(const FolderFlushes&) = delete;
  FolderFlushes& operator=(const FolderFlushes&) = delete;
  // Flushes what is still waiting; errors go unheard (call Flush to hear them).
  ~FolderFlushes();

  // Notes the folder open at `folder` (a path-only descriptor will do). Only
  // so many folders wait: beyond that the one noted first is flushed now.
  bool Add(int folder, IoError& error);
  // Flushes every folder still waiting.
  bool Flush(IoError& error);

 private:
  struct Waiting {
    std::pair<uint64_t, uint64_t> id;  // device and inode
    UniqueFd fd;
  };
  bool FlushOldest(IoError& error);
  std::deque<Waiting> waiting_;
};

}  // namespace trimwell::platform
