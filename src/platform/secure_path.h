// Walks a host path one name at a time from descriptors, so that what is
// checked is what is used: a symbolic link met on the way is followed only
// when the user running the program, root, or the owner of what it points to
// owns it. A link that another user planted in a folder that root compacts
// cannot lead the rewrite to a file elsewhere on the machine.
#pragma once

#include <string>

#include "platform/files.h"
#include "platform/unique_fd.h"

namespace trimwell::platform {

// The folder that holds the last name of `host`, opened as a path-only
// descriptor, and that name as it stands in the folder: never a followed link
// ("." and ".." resolved, an allowed link at the end replaced by its target).
// The named entry need not exist. False with `error` set when a link is not
// allowed (EPERM), a folder is missing, or a name is no folder.
bool OpenParentFolder(const std::string& host, UniqueFd& folder, std::string& name, IoError& error);

}  // namespace trimwell::platform
