// Windows-style paths ("C:\dir\file.htm", "\\server\share\x") mapped onto host
// paths through the drive table (drives.h): relative ones against the current
// folders (current_folder.h), full ones as full_paths.h maps them.
#pragma once

#include "platform/base/io_error.h"
#include "platform/drives/drives.h"
#include "platform/drives/full_paths.h"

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
// directory), meaning what the kernel means by it. Its folder part is walked
// name by name (secure_path.h): every symbolic link met is judged by the link
// rule as it is met, before any later "..", and a refused link refuses the
// path. A link stays in the path unless a later ".." takes it back; that ".."
// leaves the folder the link points to, as the kernel's does. A folder part
// that does not exist is walked as far as it exists, and kept as written from
// there. The last name is kept as given (unless it is "." or ".."), so a
// named link stays the link. Empty when a link is refused (EPERM, the message
// names the link), no drive covers the path or a name holds a "".
std::optional<std::string> ToWindowsPath(const std::string& hostPath);
std::optional<std::string> ToWindowsPath(const std::string& hostPath, IoError& error);

// The longest host path that the system takes, in bytes.
inline constexpr size_t kMaxHostPath = 4095;

}  // namespace trimwell::platform
