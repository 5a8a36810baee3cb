// The subfolders of a folder, for a folder list to show, listed so that a
// dead network share cannot hang the window: on a network drive or share the
// listing runs on a thread of its own within the time limit (time_limit.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace trimwell::platform {

// The names of the folders (and links to folders) in `folder`, hidden ones
// left out, in the directory search's name order; "." and ".." are no
// subfolders. Empty when the folder cannot be read; nothing (nullopt) when
// a share did not answer in time.
std::optional<std::vector<std::string>> SubfolderNames(const std::string& folder);

}  // namespace trimwell::platform
