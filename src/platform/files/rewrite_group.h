// Many files rewritten at once, for speed: each file's new bytes are staged
// (FileRewrite::Stage) without a flush, then one flush of each file system
// puts the whole group on disk, each file is swapped in with the checks of a
// single rewrite, and each folder of the group is flushed once, so that the
// new names are on disk too. A file is thus its old or its new bytes at every
// moment, as in a single rewrite.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/files/files.h"

namespace trimwell::platform {

// Descriptors a staged file keeps open until its group is committed.
inline constexpr int kDescriptorsPerStagedFile = 3;

class RewriteGroup {
 public:
  // Adds a staged file, which must live until Commit returns.
  void Add(FileRewrite& file) { files_.push_back(&file); }
  size_t size() const { return files_.size(); }

  // Commits the group: one error for each file, in the order added, code 0
  // for a file now replaced. When the flush reports an error, no file of the
  // group is swapped in: each keeps its old bytes and gets that error. A
  // folder whose flush fails after its files were swapped in leaves them
  // replaced, with the error in their FolderFlushError.
  std::vector<IoError> Commit();

 private:
  std::vector<FileRewrite*> files_;
};

// Raises the soft limit of open files to the hard one and gives it, so a
// group can be sized to the descriptors it may hold.
long OpenFileLimit();

}  // namespace trimwell::platform
