/*
 * Queues an open descriptor for each changed folder, oldest first, so that fsync can come later.
 * Add flushes the oldest once more than 64 wait; Flush and the destructor drain the rest.
 */
#include "platform/folder_flushes.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

namespace trimwell::platform {
namespace {
// Enough for a run that goes folder by folder; few descriptors held.
constexpr size_t kMostWaiting = 64;
}  // namespace

FolderFlushes::~FolderFlushes() {
  IoError ignored;
  Flush(ignored);
}

bool FolderFlushes::Add(int folder, IoError& error) {
  struct stat st;
  if (fstat(folder, &st) != 0) return FailWith(error, errno);
  std::pair<uint64_t, uint64_t> id{st.st_dev, st.st_ino};
  if (std::any_of(waiting_.begin(), waiting_.end(), [&](const Waiting& w) { return w.id == id; }))
    return true;
  // Opened anew because fsync refuses a path-only descriptor; the queue then owns a descriptor of
  // its own.
  UniqueFd fd(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd) return FailWith(error, errno, "cannot flush the folder to disk: " + ErrorText(errno));
  waiting_.push_back({id, std::move(fd)});
  return waiting_.size() <= kMostWaiting || FlushOldest(error);
}

bool FolderFlushes::Flush(IoError& error) {
  bool ok = true;
  while (!waiting_.empty()) ok = FlushOldest(error) && ok;
  return ok;
}

bool FolderFlushes::FlushOldest(IoError& error) {
  // Leaves the queue before fsync, so a folder that fails is not retried and Flush's loop still
  // ends.
  UniqueFd fd = std::move(waiting_.front().fd);
  waiting_.pop_front();
  if (fsync(fd.get()) == 0) return true;
  return FailWith(error, errno, "cannot flush the folder to disk: " + ErrorText(errno));
}

}  // namespace trimwell::platform
