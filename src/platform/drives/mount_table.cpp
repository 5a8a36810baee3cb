/*
 * Turns mount table text into the list of volumes that can get a drive letter. ParseMountInfo
 * makes an entry of each usable line; FindVolumes drops hidden and system mounts, asks
 * ReadBlockDevice about the device behind a local one, and has VolumeOf settle type, flags, label
 * and key. Disc drives without a mounted disc are added last. Network file systems are told by
 * their type name alone, and neither their device nor their folder is opened, so a dead server is
 * not waited for.
 */
#include "platform/drives/mount_table.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <set>

#include "platform/base/unique_dir.h"
#include "platform/base/unique_fd.h"

namespace trimwell::platform {
namespace {

bool IsOctal(char c) {
  return c >= '0' && c <= '7';
}

// The fields are views into `line` and live only as long as its text. Splitting comes before
// unescaping, since a blank inside a mount point is written as "\040" and must not split it.
std::vector<std::string_view> SplitBlanks(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > start) fields.push_back(line.substr(start, i - start));
  }
  return fields;
}

bool ParseDeviceNumber(std::string_view field, unsigned& major, unsigned& minor) {
  size_t colon = field.find(':');
  if (colon == std::string_view::npos) return false;
  const char* end = field.data() + field.size();
  auto [m1, e1] = std::from_chars(field.data(), field.data() + colon, major);
  auto [m2, e2] = std::from_chars(field.data() + colon + 1, end, minor);
  // Both numbers must fill their side of the colon: "8:1" passes, "8:1x" and "8:" do not.
  return e1 == std::errc() && e2 == std::errc() && m1 == field.data() + colon && m2 == end;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// Folders where a user's volumes are mounted: each mount below them is a drive.
bool InUserPlace(std::string_view mountPoint) {
  return StartsWith(mountPoint, "/media/") || StartsWith(mountPoint, "/run/media/") ||
         StartsWith(mountPoint, "/mnt/") || mountPoint == "/mnt";
}

// Gives the first line without its newline. A file that cannot be read gives an empty string, so a
// comparison with "1" or "5" is simply false.
std::string ReadSmallFile(const std::string& path) {
  std::ifstream in(path);
  std::string text;
  std::getline(in, text);
  return text;
}

std::string Realpath(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return {};
  std::string out = real;
  free(real);
  return out;
}

std::string BaseName(const std::string& path) {
  return path.substr(path.find_last_of('/') + 1);
}

// lstat looks at the name itself, so a link counts even when its target is gone.
bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// The name of the link in `folder` that points to the device `name`, as udev
// makes them in /dev/disk/by-uuid and by-label ("../../sdb1").
std::string LinkToDevice(const std::string& folder, const std::string& name) {
  std::string found;
  UniqueDir dir = OpenDirStream(folder);
  if (!dir) return found;
  while (dirent* entry = readdir(dir.get())) {
    char target[PATH_MAX];
    std::string link = folder + "/" + entry->d_name;
    // readlink does not terminate its result, so one byte is held back for the null. It fails on
    // "." and "..", which are no links, and that skips them.
    ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    if (n <= 0) continue;
    target[n] = '\0';
    // Only the last part of the target counts: "../../sdb1" matches the device "sdb1".
    if (BaseName(target) == name) {
      found = entry->d_name;
      break;
    }
  }
  return found;
}

// udev writes bytes of a label that a file name cannot hold as \xHH.
std::string UndoUdevEscapes(const std::string& name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    unsigned value = 0;
    // "My\x20Disk" becomes "My Disk". The end pointer must lie behind both digits, so a "\x"
    // without two hex digits is copied as it stands.
    if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' &&
        std::from_chars(name.data() + i + 2, name.data() + i + 4, value, 16).ptr ==
            name.data() + i + 4) {
      out += static_cast<char>(value);
      i += 3;
    } else {
      out += name[i];
    }
  }
  return out;
}

// The label that the file system itself gives, for a local volume. FUSE file
// systems are not asked: their daemon might never answer.
std::string FileSystemLabel(const MountEntry& entry) {
  if (StartsWith(entry.fsType, "fuse")) return {};
  UniqueFd fd(open(entry.mountPoint.c_str(),
                   O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY));
  if (!fd) return {};
  // The extra byte keeps the label terminated even when it fills all FSLABEL_MAX bytes.
  char label[FSLABEL_MAX + 1] = {};
  // Not every file system answers this request. The empty result makes VolumeOf use the label from
  // udev instead.
  if (ioctl(fd.get(), FS_IOC_GETFSLABEL, label) != 0) return {};
  label[FSLABEL_MAX] = '\0';
  return label;
}

// The disc drives that sysfs knows, by kernel name ("sr0").
std::vector<std::string> OpticalDrives(const SystemFolders& folders) {
  std::vector<std::string> names;
  UniqueDir dir = OpenDirStream(folders.sys + "/block");
  if (!dir) return names;
  while (dirent* entry = readdir(dir.get())) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    std::string disk = folders.sys + "/block/" + name;
    if (StartsWith(name, "sr") || ReadSmallFile(disk + "/device/type") == "5")
      names.push_back(name);
  }
  // readdir gives no fixed order; sorting keeps the list the same from one rebuild to the next.
  std::sort(names.begin(), names.end());
  return names;
}

DriveType TypeOf(const MountEntry& entry, const BlockDevice& device, bool network) {
  // The order of the tests decides: a disc file system counts as a disc even when it is an image
  // on a fixed disk, and a tmpfs is a RAM disk before the device is looked at.
  if (device.optical || entry.fsType == "iso9660" || entry.fsType == "udf") return DriveType::CdRom;
  if (network) return DriveType::Remote;
  if (entry.fsType == "tmpfs" || entry.fsType == "ramfs") return DriveType::RamDisk;
  if (device.removable) return DriveType::Removable;
  return DriveType::Fixed;
}

Volume VolumeOf(const MountEntry& entry, const BlockDevice& device, bool network) {
  Volume v;
  v.hostRoot = entry.mountPoint;
  v.type = TypeOf(entry, device, network);
  v.flags = CaseFlagsOf(entry);
  if (network) {
    v.remoteName = NetworkNameOf(entry.source);
  } else {
    v.label = FileSystemLabel(entry);
    if (v.label.empty()) v.label = device.label;
  }
  // The key is what the letter is remembered by. A disc drive is known by its device and not by
  // the disc, so changing discs keeps the letter. A mount of only a part of a file system adds
  // that part: root "/home" on UUID "12" gives "uuid:12/home", apart from "uuid:12" for the whole.
  if (device.optical && !device.name.empty())
    v.key = "optical:" + device.name;
  else if (!device.uuid.empty())
    v.key = "uuid:" + device.uuid + (entry.root == "/" ? "" : entry.root);
  else
    v.key = "path:" + entry.mountPoint;
  return v;
}

}  // namespace

std::string UnescapeMountField(std::string_view field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    // "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a blank. A backslash without three octal digits behind
    // it is copied unchanged.
    if (field[i] == '\\' && i + 3 < field.size() && IsOctal(field[i + 1]) &&
        IsOctal(field[i + 2]) && IsOctal(field[i + 3])) {
      out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                               (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

std::string EscapeMountField(std::string_view field) {
  std::string out;
  for (char c : field) {
    // The backslash is escaped too, or a key that holds the text "\040" would come back as a
    // blank. Its value 92 is written as "\134": 92 >> 6 is 1, (92 >> 3) & 7 is 3, 92 & 7 is 4. An
    // escaped newline keeps each key on one line of the letter memory.
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\\') {
      auto byte = static_cast<unsigned char>(c);
      out += '\\';
      out += static_cast<char>('0' + (byte >> 6));
      out += static_cast<char>('0' + ((byte >> 3) & 7));
      out += static_cast<char>('0' + (byte & 7));
    } else {
      out += c;
    }
  }
  return out;
}

std::vector<MountEntry> ParseMountInfo(std::string_view text, std::vector<std::string>* problems) {
  std::vector<MountEntry> entries;
  int number = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline is still read, and then empties the text, which ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++number;
    if (line.find_first_not_of(' ') == std::string_view::npos) continue;
    // id parent major:minor root mount-point options [optional...] - type source super-options
    std::vector<std::string_view> fields = SplitBlanks(line);
    // Six fixed fields come first and the number of optional ones varies, so the "-" is searched
    // for from the seventh on. The min keeps the start within a shorter line.
    auto dash = std::find(fields.begin() + std::min<size_t>(fields.size(), 6), fields.end(), "-");
    MountEntry entry;
    const char* why = nullptr;
    // The field count has to be tested first, since the later tests index into `fields`. The
    // second test needs three fields from the dash on: the dash, the type and the source.
    if (fields.size() < 6 || dash == fields.end())
      why = "too few fields";
    else if (fields.end() - dash < 3)
      why = "no file-system type and source";
    else if (!ParseDeviceNumber(fields[2], entry.major, entry.minor))
      why = "no device number";
    else if (fields[4].empty() || fields[4][0] != '/')
      why = "the mount point is no absolute path";
    if (why) {
      if (problems)
        problems->push_back("mount table line " + std::to_string(number) + " skipped: " + why +
                            ": " + std::string(line));
      continue;
    }
    entry.root = UnescapeMountField(fields[3]);
    entry.mountPoint = UnescapeMountField(fields[4]);
    entry.fsType = UnescapeMountField(dash[1]);
    entry.source = UnescapeMountField(dash[2]);
    entry.options = std::string(fields[5]);
    // The file system's own options follow those of the mount: "rw,nosuid" and "rw,nocase" become
    // "rw,nosuid,rw,nocase", so HasMountOption searches both sets.
    if (dash + 3 < fields.end()) entry.options += "," + UnescapeMountField(dash[3]);
    entries.push_back(std::move(entry));
  }
  return entries;
}

bool HasMountOption(const MountEntry& entry, std::string_view option) {
  std::string_view rest = entry.options;
  while (!rest.empty()) {
    size_t comma = rest.find(',');
    std::string_view item = rest.substr(0, comma);
    rest.remove_prefix(comma == std::string_view::npos ? rest.size() : comma + 1);
    // Whole option names are compared, up to a "=": "uid" matches "uid=1000", but "case" does not
    // match "nocase".
    if (item.substr(0, item.find('=')) == option) return true;
  }
  return false;
}

// The type must match in full. One that is not listed is handled as local, so its mount folder is
// opened for a label unless the type starts with "fuse"; a new network type belongs in this list.
bool IsNetworkFileSystem(std::string_view fsType) {
  static const std::set<std::string_view> kTypes = {
      "nfs",        "nfs4",        "cifs", "smb3",   "smbfs",       "ncpfs",     "sshfs",
      "fuse.sshfs", "9p",          "afs",  "ceph",   "fuse.ceph",   "glusterfs", "fuse.glusterfs",
      "davfs",      "fuse.davfs2", "coda", "lustre", "fuse.rclone", "fuse.s3fs", "fuse.curlftpfs"};
  return kTypes.count(fsType) > 0;
}

// FindVolumes passes over these types wherever they are mounted, even at "/" or below /media.
bool IsSystemFileSystem(std::string_view fsType) {
  static const std::set<std::string_view> kTypes = {
      "proc",   "sysfs",       "cgroup",          "cgroup2",     "devtmpfs",
      "devpts", "mqueue",      "debugfs",         "tracefs",     "securityfs",
      "pstore", "bpf",         "configfs",        "fusectl",     "hugetlbfs",
      "autofs", "binfmt_misc", "efivarfs",        "nsfs",        "rpc_pipefs",
      "nfsd",   "selinuxfs",   "fuse.gvfsd-fuse", "fuse.portal", "fuse.lxcfs"};
  return kTypes.count(fsType) > 0;
}

// Builds a share name from the source field: "//srv/share" gives "\\srv\share", "srv:/export/home"
// gives "\\srv\export\home" and "me@host:docs" gives "\\me@host\docs". The result is empty when no
// server can be found.
std::string NetworkNameOf(std::string_view source) {
  std::string server, path;
  size_t scheme = source.find("://");
  if (StartsWith(source, "//") || scheme != std::string_view::npos) {
    std::string_view rest = source.substr(scheme == std::string_view::npos ? 2 : scheme + 3);
    size_t slash = rest.find('/');
    server = rest.substr(0, slash);
    if (slash != std::string_view::npos) path = rest.substr(slash + 1);
  } else {
    // server:/export (NFS), user@host:folder (SSH)
    size_t colon = source.find(":/");
    // ":/" is tried first because the folder may hold colons too: "srv:/a:b" must split after
    // "srv". Without it the last colon counts, so the colons in a bracketed IPv6 address stay with
    // the server.
    if (colon == std::string_view::npos) colon = source.rfind(':');
    if (colon == std::string_view::npos || colon < 2) return {};  // "C:\" is no server
    server = source.substr(0, colon);
    path = source.substr(colon + 1);
  }
  if (server.empty()) return {};
  std::string name = "\\\\" + server;
  size_t start = 0;
  while (start < path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    // Doubled and trailing slashes make empty parts, which are left out: "//srv//a/" gives
    // "\\srv\a".
    if (slash > start) name += "\\" + path.substr(start, slash - start);
    start = slash + 1;
  }
  return name;
}

// Works from the type name and, for NTFS and SMB types, the mount options: cifs with "nocase"
// keeps names as written but does not tell case apart. A type not named here counts as
// case-sensitive.
uint32_t CaseFlagsOf(const MountEntry& entry) {
  const std::string& type = entry.fsType;
  constexpr uint32_t kBoth = kCaseSensitiveSearch | kCasePreservedNames;
  if (type == "vfat" || type == "msdos" || type == "exfat" || type == "hfsplus" || type == "hfs")
    return kCasePreservedNames;
  if (type == "iso9660") return 0;
  if (type == "ntfs" || type == "ntfs3" || type == "fuseblk" || type == "cifs" || type == "smb3" ||
      type == "smbfs")
    return HasMountOption(entry, "nocase") || HasMountOption(entry, "ignore_case")
               ? kCasePreservedNames
               : kBoth;
  return kBoth;
}

BlockDevice ReadBlockDevice(unsigned major, unsigned minor, const SystemFolders& folders) {
  BlockDevice device;
  std::string path =
      Realpath(folders.sys + "/dev/block/" + std::to_string(major) + ":" + std::to_string(minor));
  // A device that sysfs does not know comes back with no name and no UUID, so its volume is known
  // by its mount point.
  if (path.empty()) return device;
  // For a partition the name stays that of the partition ("sdb1"), which the udev links point to,
  // while the removable flag and device type are read from its disk ("sdb").
  device.name = BaseName(path);
  // A partition's folder lies inside its disk's folder.
  std::string disk = Exists(path + "/partition") ? path.substr(0, path.find_last_of('/')) : path;
  device.removable = ReadSmallFile(disk + "/removable") == "1";
  device.optical = major == 11 || ReadSmallFile(disk + "/device/type") == "5";
  device.uuid = LinkToDevice(folders.dev + "/disk/by-uuid", device.name);
  device.label = UndoUdevEscapes(LinkToDevice(folders.dev + "/disk/by-label", device.name));
  return device;
}

VolumeList FindVolumes(const std::vector<MountEntry>& mounts, const SystemFolders& folders) {
  // A later mount on the same folder hides the earlier one.
  std::vector<const MountEntry*> visible;
  for (const MountEntry& m : mounts) {
    // The later mount goes to the end of the list, so the order is that of the mounts still
    // visible. The pointers lead into `mounts`, which must not change meanwhile.
    std::erase_if(visible, [&](const MountEntry* v) { return v->mountPoint == m.mountPoint; });
    visible.push_back(&m);
  }

  VolumeList list;
  // These values stand when the table has no usable entry for "/", so C: has a folder even then.
  list.root.key = "path:/";
  list.root.hostRoot = "/";
  std::set<std::string> keys;
  for (const MountEntry* m : visible) {
    if (IsSystemFileSystem(m->fsType)) continue;
    bool network = IsNetworkFileSystem(m->fsType);
    BlockDevice device;
    // Major number 0 belongs to file systems without a block device of their own, such as tmpfs,
    // so sysfs has nothing to look up.
    if (m->major != 0 && !network) device = ReadBlockDevice(m->major, m->minor, folders);
    if (m->mountPoint == "/") {
      list.root = VolumeOf(*m, device, network);
      // The root's key is fixed over the one VolumeOf worked out, so it does not depend on the
      // disk that the system runs from.
      list.root.key = "path:/";
      continue;
    }
    // A fixed disk mounted at "/home" gets no drive of its own, one at "/mnt/data" does. Network,
    // removable and disc mounts count in any folder.
    if (!InUserPlace(m->mountPoint) && !network && !device.removable && !device.optical) continue;
    Volume v = VolumeOf(*m, device, network);
    // The same file system mounted twice: the second is known by its folder.
    if (!keys.insert(v.key).second) {
      // This key cannot clash with another mount's, as only one visible mount is left for each
      // folder.
      v.key = "path:" + m->mountPoint;
      keys.insert(v.key);
    }
    list.volumes.push_back(std::move(v));
  }
  // Disc drives without a disc keep a letter, and read as having no medium.
  for (const std::string& name : OpticalDrives(folders)) {
    Volume empty;
    empty.key = "optical:" + name;
    // A mounted disc already entered this key through VolumeOf, so its drive is not listed a
    // second time. Otherwise `hostRoot` stays empty, which marks a drive without a disc.
    if (!keys.insert(empty.key).second) continue;
    empty.type = DriveType::CdRom;
    empty.flags = 0;
    list.volumes.push_back(std::move(empty));
  }
  return list;
}

}  // namespace trimwell::platform
