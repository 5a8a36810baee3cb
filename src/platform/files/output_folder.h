// Copies written into an output folder instead of rewriting the files read
// (trimwell-cli --output-dir). The folder is walked a name at a time from
// descriptors, never through a symbolic link: a link planted in it (a file
// link at a copy's name, a folder link on its way) is replaced, and what it
// points to is never written. Each copy is written as a rewrite writes its
// new text: a temporary beside its name, the source's mode, times,
// attributes and access list (its owner and group only when running as
// root), flushed, then renamed into place and the folder flushed.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/unique_fd.h"
#include "platform/files/files.h"

namespace trimwell::platform {

// A file to copy, open for reading while others may read but not write it.
class CopySource {
 public:
  CopySource();
  ~CopySource();
  CopySource(const CopySource&) = delete;
  CopySource& operator=(const CopySource&) = delete;

  // Opens the regular file that `path` (Windows-style) names, links followed
  // by the rule of the rewrite, and reads it whole; its access time stays.
  bool Read(const std::string& path, std::string& bytes, IoError& error);

 private:
  friend class OutputFolder;
  struct State;
  std::unique_ptr<State> state_;
};

class OutputFolder {
 public:
  // Opens the folder that `path` (Windows-style) names. It need not exist
  // yet: Make makes it and the folders on its way that are missing.
  bool Open(const std::string& path, IoError& error);
  bool Make(IoError& error);
  // Whether the folder, or where it will be made, is `folder` (device and
  // inode) or lies anywhere below it.
  bool LiesWithin(const FileStamp& folder) const;
  // The identity of what `relative` ("sub/a.html") names in the folder,
  // links not followed; false when nothing is there.
  bool LookUp(const std::string& relative, FileStamp& stamp) const;
  // Writes `bytes` as the file `relative`, with the metadata of `source`,
  // making the folders on its way. Safe to call from several threads.
  bool Write(const std::string& relative, std::string_view bytes, const CopySource& source,
             IoError& error);

 private:
  // Path-only descriptors: the deepest folder of the path that exists, and
  // the folder itself once it does.
  UniqueFd base_;
  UniqueFd folder_;
  std::vector<std::string> missing_;  // the names to make below base_
};

}  // namespace trimwell::platform
