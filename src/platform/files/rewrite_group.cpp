#include "platform/files/rewrite_group.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <utility>

#include "platform/base/faults.h"
#include "platform/rewrite/rewrite_target.h"

namespace trimwell::platform {
namespace {

// Puts every staged file of the group on disk. syncfs writes each file system
// once, with a single flush of the device's cache, where a flush of each file
// would wait for the device once per file. It reports the write errors of the
// whole file system (not which file) since the descriptor it is given was
// opened: the group's first temporary on that file system, opened before any
// of the group's new text was written.
bool FlushStaged(const std::vector<RewriteTarget*>& targets, IoError& error) {
  int injected;
  if (faults::Take(faults::Point::Flush, injected)) return FailWith(error, injected);
  std::map<dev_t, const Temporary*> first;
  for (RewriteTarget* t : targets) {
    const Temporary*& tmp = first[t->st.st_dev];
    if (!tmp || t->staged->order() < tmp->order()) tmp = t->staged.get();
  }
  for (const auto& [device, tmp] : first)
    if (syncfs(tmp->fd()) != 0) return FailWith(error, errno);
  return true;
}

}  // namespace

std::vector<IoError> RewriteGroup::Commit() {
  std::vector<IoError> errors(files_.size());
  std::vector<RewriteTarget*> targets;
  for (FileRewrite* file : files_) targets.push_back(file->target_.get());
  IoError flushError;
  if (!FlushStaged(targets, flushError)) {
    flushError.message = "cannot flush to disk: " + flushError.message;
    for (size_t i = 0; i < targets.size(); ++i) {
      targets[i]->staged.reset();  // the temporary goes; the file keeps its old bytes
      errors[i] = flushError;
    }
    return errors;
  }

  // The folders whose names changed, each flushed once, and the files in each.
  std::map<std::pair<dev_t, ino_t>, std::vector<size_t>> folders;
  // A folder is looked up before its file's swap: once swapped in, a file is
  // reported as replaced whatever fails after.
  for (size_t i = 0; i < targets.size(); ++i) {
    struct stat st;
    if (fstat(targets[i]->folder.get(), &st) != 0) {
      FailWith(errors[i], errno);
      targets[i]->staged.reset();
      continue;
    }
    if (!targets[i]->SwapStaged(errors[i])) continue;
    folders[{st.st_dev, st.st_ino}].push_back(i);
  }
  // Each swap is settled after the folder flushes: the wait gives a writer
  // that looked a name up just before its exchange the time to show. A
  // folder whose flush fails is told with each of its files, which stay
  // replaced.
  for (const auto& [id, swapped] : folders) {
    const RewriteTarget& first = *targets[swapped.front()];
    IoError folderError;
    if (!FlushFolder(first.folder.get(), first.file.get(), folderError))
      for (size_t i : swapped) targets[i]->folderFlushError = folderError;
  }
  for (const auto& [id, swapped] : folders)
    for (size_t i : swapped) {
      IoError settleError;
      if (!targets[i]->Settle(settleError)) errors[i] = settleError;
    }
  return errors;
}

long OpenFileLimit() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
  if (limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    getrlimit(RLIMIT_NOFILE, &limit);
  }
  return limit.rlim_cur == RLIM_INFINITY ? 1 << 20 : static_cast<long>(limit.rlim_cur);
}

}  // namespace trimwell::platform
