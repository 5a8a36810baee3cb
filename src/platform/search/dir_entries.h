// The system part of the directory search, which its enumeration
// (dir_search.h) and its one-read listing (folder_read.h) share: opening the
// folder a search path names, reading its names with the kinds the folder
// lists for them, and describing one entry as a search record gives it.
// Failures come as errno in an IoError; the search's own result codes are
// made of them at its interface (SearchErrorOf).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/base/io_error.h"
#include "platform/base/unique_fd.h"
#include "platform/search/dir_search.h"

namespace trimwell::platform {

// What a record says of an entry, but its name.
struct EntryDetails {
  uint64_t Device = 0;  // as in TFindData
  uint64_t Inode = 0;
  int32_t Time = 0;
  int32_t Size = 0;
  int32_t Attr = 0;
  bool IsLink = false;
  // A link that belongs to another user than you, root, or the owner of what
  // it leads to: a walk that follows links passes it over (secure_path.h).
  bool LinkRefused = false;
  // A link that leads through one of the kernel's magic links (/proc/self/root
  // and the like), or to a file of a kernel interface file system: a walk
  // that follows links passes it over (see pseudo_file_systems.h).
  bool ThroughMagicLink = false;
  bool ToKernelFile = false;

  TFindData FindData() const { return TFindData{Device, Inode, IsLink}; }
};

bool IsDotName(std::string_view name);

// Whether an entry of this listed kind can be a folder: a link may lead to
// one, and some file systems do not list kinds.
bool MayBeFolder(unsigned char type);

// Opens the host folder of a Windows-style folder part ("" is the current
// folder). ENXIO when the folder part names no host path (no such drive, or
// too long).
bool OpenSearchFolder(const std::string& folder, UniqueFd& fd, IoError& error);

// Reads every name of the open folder with its listed kind (DT_*), in the
// order the folder gives them, into `take`.
bool ReadNames(int fd, const std::function<void(std::string_view, unsigned char)>& take,
               IoError& error);

// The identity of an open folder; zero when it cannot be looked up.
TFindData IdentityOf(int fd);

// Describes the entry `name` of the open folder into `entry`. False when the
// entry is gone (it may vanish between the reading of names and this call).
// A link is described by its target (a dangling one by itself), with its
// owner checked against the link rule.
bool DescribeEntry(int folderFd, const std::string& name, EntryDetails& entry);

// Describes the entry `name`, listed as of kind `type`, with no more system
// calls than its kind leaves open: a file that the folder lists as no folder
// and no link gets none (its attributes are those its name and kind give:
// no read-only bit, no time, size or identity); a link one, for what it
// leads to, without the owner check (LinkRefused stays false); a folder or
// an entry of unknown kind is described whole, as DescribeEntry does.
bool DescribeKind(int folderFd, const std::string& name, unsigned char type, EntryDetails& entry);

}  // namespace trimwell::platform
