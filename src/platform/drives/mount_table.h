// The mount table (/proc/self/mountinfo) read into entries, and the mounts a
// user would call a drive picked out of it with their type, label, network
// name and case flags. Parsing and classifying work on text alone; what the
// kernel says about block devices is read from the folders given (sysfs and
// /dev, or a test's copy of them). Nothing here touches a network share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace trimwell::platform {

enum class DriveType { Unknown, NoRootDir, Removable, Fixed, Remote, CdRom, RamDisk };

// File-system flags of a volume that the controls read.
inline constexpr uint32_t kCaseSensitiveSearch = 0x1;
inline constexpr uint32_t kCasePreservedNames = 0x2;

struct MountEntry {
  unsigned major = 0, minor = 0;  // the device number; major 0 for file systems without a device
  std::string root;               // the folder of the file system seen at the mount point
  std::string mountPoint;         // host folder, escapes undone
  std::string fsType;             // "ext4", "nfs4", "fuse.sshfs"
  std::string source;             // "/dev/sdb1", "//srv/share", "srv:/export", "tmpfs"
  std::string options;            // the mount's options, then the file system's
};

// The entries of mountinfo text, in mount order. A line that does not parse
// is skipped and described in `problems`.
std::vector<MountEntry> ParseMountInfo(std::string_view text,
                                       std::vector<std::string>* problems = nullptr);

// Undoes the octal escapes (\040 for a blank) of a mount table field.
std::string UnescapeMountField(std::string_view field);
// Writes the bytes that would break a line of a table as octal escapes.
std::string EscapeMountField(std::string_view field);

// Whether an option ("nocase", or the key of "key=value") was given.
bool HasMountOption(const MountEntry& entry, std::string_view option);

bool IsNetworkFileSystem(std::string_view fsType);
// Kernel interfaces and helpers (proc, cgroup, autofs...), never a drive.
bool IsSystemFileSystem(std::string_view fsType);

// A network mount's source in Windows form, without any I/O on the share:
// "//srv/share" -> "\\srv\share", "srv:/export" -> "\\srv\export",
// "https://dav.example.com/web" -> "\\dav.example.com\web". Empty when the
// source names no server.
std::string NetworkNameOf(std::string_view source);

// The case flags from the file-system type and its options.
uint32_t CaseFlagsOf(const MountEntry& entry);

// Where the kernel's device folders are.
struct SystemFolders {
  std::string sys = "/sys";
  std::string dev = "/dev";
};

// What sysfs and /dev/disk say about a block device.
struct BlockDevice {
  std::string name;        // kernel name of the device ("sdb1", "sr0"); empty when unknown
  bool removable = false;  // of the whole disk, for a partition
  bool optical = false;
  std::string uuid, label;  // from /dev/disk/by-uuid and by-label
};
BlockDevice ReadBlockDevice(unsigned major, unsigned minor, const SystemFolders& folders);

// A mount, or an optical drive, that gets a drive letter.
struct Volume {
  // What its letter is remembered by: "uuid:<uuid>" (with the mounted folder
  // of the file system when that is not its root), "optical:<device>" for a
  // disc drive, else "path:<mount point>".
  std::string key;
  std::string hostRoot;  // the mount point; empty for a disc drive without a disc
  DriveType type = DriveType::Fixed;
  std::string label;
  std::string remoteName;  // a network volume's share ("\\srv\share")
  uint32_t flags = kCaseSensitiveSearch | kCasePreservedNames;
};

struct VolumeList {
  Volume root;                  // the host root "/"
  std::vector<Volume> volumes;  // the others, in mount order, disc drives without a disc last
};

// The volumes among the mounts: those under /media, /run/media and /mnt, and
// network, removable and optical ones wherever they are. A mount hidden by a
// later one on the same folder is left out. Labels come from the file system
// (local volumes only) or else /dev/disk/by-label.
VolumeList FindVolumes(const std::vector<MountEntry>& mounts, const SystemFolders& folders);

}  // namespace trimwell::platform
