// Windows-style paths ("C:\dir\file.htm", "\\server\share\x") mapped onto host
// paths through a drive table. By default C: is the host root "/", and volumes
// mounted under /media, /mnt and /run/media get the following letters.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace trimwell::platform {

enum class DriveType { Unknown, NoRootDir, Removable, Fixed, Remote, CdRom, RamDisk };

struct Drive {
  char letter = 0;       // upper case, 'A'..'Z'
  std::string hostRoot;  // absolute host folder, without a trailing "/" (except "/")
  DriveType type = DriveType::Fixed;
  std::string label;
};

// Rebuilds the default table: C: on "/" plus the mounted volumes.
void ResetDriveTable();
// Maps (or remaps) a letter to a host folder.
void MapDrive(char letter, const std::string& hostRoot, DriveType type = DriveType::Fixed,
              const std::string& label = "");
void UnmapDrive(char letter);
// Maps \\server\share to a host folder.
void MapShare(const std::string& server, const std::string& share, const std::string& hostRoot);
// The drives in letter order.
std::vector<Drive> Drives();
std::optional<Drive> FindDrive(char letter);

// The host path that a Windows-style path names. "\" and "/" both separate;
// "." and ".." are resolved without leaving the drive's root. Relative paths
// stay relative (the host working directory is the process's current folder).
// Empty when the drive or share is not mapped.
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

// The process's current folder in Windows form ("C:\home\ann").
std::string CurrentDirectory();

}  // namespace trimwell::platform
