// The drive table: letters mapped to host folders, and \\server\share names
// mapped to host folders. By default C: is the host root "/", and volumes
// mounted under /media, /mnt and /run/media get the following letters. Tests,
// and users who want it, map letters and shares to any folder.
//
// Beside the table, the services the drive and folder controls ask of a
// drive: which letters exist, a root's drive type, its volume information,
// a letter's network connection.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace trimwell::platform {

enum class DriveType { Unknown, NoRootDir, Removable, Fixed, Remote, CdRom, RamDisk };

// File-system flags of a volume that the controls read.
inline constexpr uint32_t kCaseSensitiveSearch = 0x1;
inline constexpr uint32_t kCasePreservedNames = 0x2;

struct Drive {
  char letter = 0;       // upper case, 'A'..'Z'
  std::string hostRoot;  // absolute host folder, without a trailing "/" (except "/")
  DriveType type = DriveType::Fixed;
  std::string label;
  std::string remoteName;  // a network drive's share ("\\srv\share"); empty otherwise
  uint32_t flags = kCaseSensitiveSearch | kCasePreservedNames;
};

// A mapped \\server\share.
struct ShareRoot {
  std::string prefix;  // "\\server\share", lower case
  std::string hostRoot;
};

// Rebuilds the default table: C: on "/" plus the mounted volumes.
void ResetDriveTable();
// Maps (or remaps) a letter to a host folder.
void MapDrive(char letter, const std::string& hostRoot, DriveType type = DriveType::Fixed,
              const std::string& label = "", const std::string& remoteName = "",
              uint32_t flags = kCaseSensitiveSearch | kCasePreservedNames);
void UnmapDrive(char letter);
// Maps \\server\share to a host folder.
void MapShare(const std::string& server, const std::string& share, const std::string& hostRoot);
// The drives in letter order.
std::vector<Drive> Drives();
std::optional<Drive> FindDrive(char letter);
// The mapped shares.
std::vector<ShareRoot> ShareRoots();

// The letters that name a drive: bit 0 for A:, bit 25 for Z:.
uint32_t LogicalDrives();

// The type of the drive whose root is given ("C:\", "c:", "\\srv\share\"):
// NoRootDir when no drive has that root or its folder is missing.
DriveType DriveTypeOfRoot(const std::string& root);

struct VolumeInformation {
  std::string label;
  uint32_t flags = 0;
};
// The volume information of a root; false when the volume cannot be read
// (no drive, no medium, the folder is gone).
bool ReadVolumeInformation(const std::string& root, VolumeInformation& info);

// The share a network drive's letter is connected to ("\\srv\share"); false
// when the letter is no network drive.
bool ReadNetworkConnection(char letter, std::string& remoteName);

}  // namespace trimwell::platform
