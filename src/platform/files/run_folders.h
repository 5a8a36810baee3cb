// Where the files of a run stand: each path's host folder and name there,
// each folder opened once and known by its identity (device and inode), so
// that the sweep of old temporaries reads each folder of a run once, and not
// at all when a search has just read it and found no temporary's name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files/stale_temporaries.h"

namespace trimwell::platform {

// A folder that holds files of the run.
struct RunFolder {
  size_t beside = SIZE_MAX;             // the first path given in it
  std::vector<std::string_view> names;  // the run's files in it
};

// The run's paths as host paths, each a name in a host folder; a path that
// names no entry of a folder ("/", say) stands alone.
struct RunPaths {
  struct Folder {
    std::string host;                                        // without a final "/"
    std::vector<std::pair<size_t, std::string_view>> names;  // path index, name
  };
  std::vector<Folder> folders;
  std::vector<std::pair<size_t, std::string>> alone;  // path index, host path
  std::deque<std::string> whole;  // host paths converted whole, which names view
};

// The host paths of `paths`, as ToHostPath gives them. A search gives its
// files folder by folder: a name after its folder part is taken as it is in
// the host folder of that part, converted once for all its names. A path of
// two separators at the start (a share's), or with a name that is no plain
// name, is converted whole.
RunPaths RunPathsOf(std::span<const std::string_view> paths);

// The folders of the run's files, and those among them that were read and
// listed no temporary's name: those need no sweep.
struct RunPlaces {
  std::map<FolderId, RunFolder> folders;
  std::set<FolderId> withoutTemporaries;
  std::deque<std::string> names;  // names found by a walk, which folders view
};

// RunPlaces every path of `hosts`. The folder of several paths is opened once
// for them all, and read once: a name that it lists as no link, or does not
// list, stands in that very folder, as OpenParentFolder would find; a link,
// or a name of unknown kind, is placed by a walk of its own path. A folder
// of `readPlain`, found so by the identity of the folder opened, lists no
// link and no name of unknown kind: it is not read.
RunPlaces PlaceAll(const RunPaths& hosts, const FoldersReadPlain& readPlain);

}  // namespace trimwell::platform
