// Windows-style paths ("C:\dir\file.htm", "\\server\share\x") mapped onto host
// paths through the drive table (drives.h).
#pragma once

#include "platform/drives.h"

#include <optional>
#include <string>
#include <vector>

namespace trimwell::platform {

// The host path that a Windows-style path names. "\" and "/" both separate;
// "." and ".." are resolved without leaving the drive's root. Relative and
// drive-relative paths ("name", "\name", "D:name", "D:") are resolved against
// the process's current folders (current_folder.h), never against the host
// working directory. Empty when the drive or share is not mapped.
std::optional<std::string> ToHostPath(const std::string& path);

// The Windows-style form of a host path (made absolute against the working
// directory), meaning what the kernel means by it: its folder part is
// resolved by the kernel, so ".." after a link to a folder leaves the folder
// the link points to; a folder part that does not exist is resolved as far
// as it exists, and lexically from there. The last name is kept as given
// (unless it is "." or ".."), so a named link stays the link. Empty when no
// drive covers the path or a name holds a "\".
std::optional<std::string> ToWindowsPath(const std::string& hostPath);

// The longest host path that the system takes, in bytes.
inline constexpr size_t kMaxHostPath = 4095;

// The Windows-style name of an absolute host path, read from the text alone
// ("." and ".." resolved as written; nothing on disk is asked, so a dead
// share cannot hang it): on the drive or share with the longest root that
// covers it, so a volume mounted at /media/stick is named by its own drive,
// not as C:\media\stick. Empty when no drive covers it or a name holds "\".
std::optional<std::string> WindowsNameOf(const std::string& hostPath);

}  // namespace trimwell::platform
