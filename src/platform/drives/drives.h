// The drive table: letters mapped to host folders, and \\server\share names
// mapped to host folders. C: is the host root "/"; the volumes a user would
// call a drive (see mount_table.h) get the letters from D: on. A volume keeps
// its letter while others come and go, and across runs: the letters given are
// remembered in a small file, keyed by the file system's UUID or else the
// mount point, and a returning volume gets its old letter while it is free.
// Tests, and users who want it, map letters and shares to any folder; those
// stay through every rebuild from the mount table.
//
// Beside the table, the services the drive and folder controls ask of a
// drive: which letters exist, a root's drive type, its volume information,
// a letter's network connection. None of them waits on a dead network share.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drives/mount_table.h"

namespace trimwell::platform {

struct Drive {
  char letter = 0;       // upper case, 'A'..'Z'
  std::string hostRoot;  // absolute host folder, without a trailing "/" (except "/");
                         // empty for a disc drive without a disc
  DriveType type = DriveType::Fixed;
  std::string label;
  std::string remoteName;  // a network drive's share ("\\srv\share"); empty otherwise
  uint32_t flags = kCaseSensitiveSearch | kCasePreservedNames;
};

// A mapped \\server\share.
struct ShareRoot {
  std::string prefix;  // "\\server\share", lower case
  std::string hostRoot;
  std::string label;
  uint32_t flags = kCaseSensitiveSearch | kCasePreservedNames;
};

// Drops every mapped letter and share and rebuilds the table from the mount
// table: C: on "/" plus the volumes.
void ResetDriveTable();
// Maps (or remaps) a letter to a host folder.
void MapDrive(char letter, const std::string& hostRoot, DriveType type = DriveType::Fixed,
              const std::string& label = "", const std::string& remoteName = "",
              uint32_t flags = kCaseSensitiveSearch | kCasePreservedNames);
void UnmapDrive(char letter);
// Maps \\server\share to a host folder.
void MapShare(const std::string& server, const std::string& share, const std::string& hostRoot,
              const std::string& label = "",
              uint32_t flags = kCaseSensitiveSearch | kCasePreservedNames);
// The drives that have a folder, in letter order.
std::vector<Drive> Drives();
// Every drive in letter order, disc drives without a disc too.
std::vector<Drive> AllDrives();
// The drive of a letter; none when no drive has it or it has no medium.
std::optional<Drive> FindDrive(char letter);
// The mapped shares.
std::vector<ShareRoot> ShareRoots();

// Letters whose volume arrived and whose volume left in a rebuild: bit 0 for
// A:, bit 25 for Z:. A letter whose volume was replaced is in both.
struct VolumeChanges {
  uint32_t arrived = 0;
  uint32_t removed = 0;
  bool operator==(const VolumeChanges&) const = default;
};

// Rebuilds the table from /proc/self/mountinfo, keeping mapped letters and
// shares.
VolumeChanges RefreshDriveTable();
// The same from mount table text and the given device folders (for tests).
VolumeChanges RebuildDriveTable(std::string_view mountInfo, const SystemFolders& folders = {});

// The file that remembers the letters given to volumes, a host path:
// $XDG_CONFIG_HOME/trimwell/drive-letters, ~/.config when that is unset.
std::string DriveLetterMemoryFile();
// Uses another memory file (empty: the default one). The letters remembered
// are read from it anew at the next rebuild, as at a program start.
void SetDriveLetterMemoryFile(const std::string& hostPath);
// Whether a rebuild writes the letters it gives new volumes to the memory
// file (on by default). Off for runs that promise to write nothing, or that
// name no drive: the letters remembered are still read and given, new ones
// are kept only for this process. Turned on, it writes at once the letters
// given while it was off.
void SetDriveLetterMemorySaved(bool saved);

// What the last rebuild could not read or write: broken mount table lines, a
// broken or unwritable letter memory file, volumes left without a letter.
// The table is built all the same.
std::vector<std::string> DriveTableProblems();

// The letters that name a drive: bit 0 for A:, bit 25 for Z:.
uint32_t LogicalDrives();

// The type of the drive whose root is given ("C:\", "c:", "\\srv\share\"):
// NoRootDir when no drive has that root or its mapped folder is missing.
DriveType DriveTypeOfRoot(const std::string& root);

struct VolumeInformation {
  std::string label;
  uint32_t flags = 0;
};
// The volume information of a root; false when the volume cannot be read
// (no drive, no medium, the folder is gone, a share that does not answer).
bool ReadVolumeInformation(const std::string& root, VolumeInformation& info);

// The share a network drive's letter is connected to ("\\srv\share"); false
// when the letter is no network drive.
bool ReadNetworkConnection(char letter, std::string& remoteName);

}  // namespace trimwell::platform
