// Full Windows-style paths ("D:\names", "\\server\share\names") and the host
// paths they name, through the drive table (drives.h), worked out from the
// text alone: nothing on disk is asked, so a dead share cannot hang them, and
// no current folder is needed, so the current folders (current_folder.h) use
// them as the paths of any form do (paths.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace trimwell::platform {

// The host path that a full path names, as the current folders make it
// ("." and ".." resolved, "\" separating). Empty when the drive or share is
// not mapped.
std::optional<std::string> HostPathOfFullPath(const std::string& full);

// The Windows-style name of an absolute host path, read from the text alone
// ("." and ".." resolved as written; nothing on disk is asked, so a dead
// share cannot hang it): on the drive or share with the longest root that
// covers it, so a volume mounted at /media/stick is named by its own drive,
// not as C:\media\stick. Empty when no drive covers it or a name holds "\".
std::optional<std::string> WindowsNameOf(const std::string& hostPath);

// The same for the host path made of `names` below "/", resolved already.
std::optional<std::string> WindowsNameOfNames(const std::vector<std::string>& names);

// Whether an absolute host path lies on a network drive or share, by its own
// drive (the one with the longest root that covers it). Reads only the drive
// table.
bool OnNetworkHostPath(const std::string& host);

}  // namespace trimwell::platform
