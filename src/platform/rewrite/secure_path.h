// Walks a host path one name at a time from descriptors, so that what is
// checked is what is used: a symbolic link met on the way is read once, its
// text is resolved the same way, and the link is followed only when the user
// running the program, root, or the owner of the object its text resolved to
// owns it (that object's own descriptor is asked, never its name again). A
// link that another user planted, or swaps while we walk, cannot lead a path
// to a file elsewhere on the machine.
//
// Both the conversion of host paths (paths.h) and the rewrite (files.h) walk
// with it, so a link is judged by one rule wherever a path comes in.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/base/io_error.h"
#include "platform/base/unique_fd.h"

namespace trimwell::platform {

// One name of a walked path, as it will be shown: the object it reached, and
// for a link that was followed, the steps its text resolved to (from "/").
// ".." after a link leaves the folder that the link led to, as the kernel
// does, so it goes on from those steps.
struct PathStep {
  std::string name;
  // A path-only descriptor of what the name reached; null when the name does
  // not exist or comes after one that does not (it is then kept as written).
  std::shared_ptr<const UniqueFd> object;
  bool link = false;
  std::vector<PathStep> target;  // of a link
  int error = 0;                 // errno of the name that was not reached
};

// Walks `names` (of an absolute host path; "." and ".." among them) from "/",
// appending to `steps`. Every link met is followed when the rule allows it;
// the last name's too when `followLast` is set. From a name that does not
// exist, cannot be looked up, or lies in no folder on, the names are kept as
// written (".." taking back the name before it). False only when a link is
// refused (EPERM, the message names the link) or links nest too deep (ELOOP).
bool WalkHostNames(const std::vector<std::string>& names, bool followLast,
                   std::vector<PathStep>& steps, IoError& error);

// The names of a host path ("/a//b/" gives a, b).
std::vector<std::string> HostNames(const std::string& host);

// The folder that holds the last name of `host`, opened as a path-only
// descriptor, and that name as it stands in the folder: never a followed link
// ("." and ".." resolved, an allowed link at the end replaced by its target).
// The named entry need not exist. False with `error` set when a link is not
// allowed (EPERM), a folder is missing, or a name is no folder.
bool OpenParentFolder(const std::string& host, UniqueFd& folder, std::string& name, IoError& error);

}  // namespace trimwell::platform
