/*
 * Keeps one process-wide table of drive letters and share prefixes with their host folders, and
 * answers questions from it. The first access fills the letters from the mount table; later calls
 * read or change that same state until a reset rebuilds it. Lookups hand out copies, so a later
 * remapping does not alter what a caller holds. Root queries find the drive first and then look at
 * its folder, so a drive can stay listed while its folder is gone.
 */
#include "platform/drives.h"

#include <sys/stat.h>

#include <cctype>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/ascii.h"

namespace trimwell::platform {
namespace {

struct Table {
  bool ready = false;
  std::map<char, Drive> drives;
  std::vector<ShareRoot> shares;
};

Table& table() {
  static Table t;
  if (!t.ready) {
    // Set before the fill because ResetDriveTable comes back through this function; set
    // afterwards, the two would call each other without end.
    t.ready = true;
    ResetDriveTable();
  }
  return t;
}

// Stops at one character so that "/" itself survives; "/data//" becomes "/data", and an empty root
// becomes "/".
std::string TrimTrailingSlash(std::string root) {
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root.empty() ? "/" : root;
}

DriveType TypeOfMount(const std::string& mountPoint, const std::string& fsType) {
  // The file system type is tested before the place, so a disc mounted under /media is a CdRom and
  // not a Removable.
  if (fsType == "iso9660" || fsType == "udf") return DriveType::CdRom;
  if (fsType == "nfs" || fsType == "nfs4" || fsType == "cifs" || fsType == "smb3" ||
      fsType == "sshfs" || fsType == "fuse.sshfs")
    return DriveType::Remote;
  if (fsType == "tmpfs" || fsType == "ramfs") return DriveType::RamDisk;
  if (mountPoint.rfind("/media/", 0) == 0 || mountPoint.rfind("/run/media/", 0) == 0)
    return DriveType::Removable;
  return DriveType::Fixed;
}

// Mount tables escape blanks and a few other bytes as \ooo.
std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // An escape needs three characters after the backslash: in "My\040Disk" octal 40 is 32, a
    // blank. The step of 3 and the loop's own step pass all four characters.
    if (s[i] == '\\' && i + 3 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1]))) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 3), nullptr, 8));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string Lower(std::string s) {
  for (char& c : s) c = LowerAscii(c);
  return s;
}

// The drive whose root a path names ("C:\", "c:", "\\srv\share\").
std::optional<Drive> DriveOfRoot(const std::string& root) {
  if (root.size() >= 2 && root[1] == ':') return FindDrive(root[0]);
  return std::nullopt;
}

bool IsFolder(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

void ResetDriveTable() {
  Table& t = table();
  // Mappings made by MapDrive and MapShare are dropped here as well.
  t.drives.clear();
  t.shares.clear();
  t.drives['C'] = Drive{'C', "/", DriveType::Fixed, "", ""};
  std::ifstream mounts("/proc/self/mounts");
  std::string line;
  char next = 'D';
  // Letters go out in mount table order from D and end with Z; volumes listed after that get none.
  while (next <= 'Z' && std::getline(mounts, line)) {
    std::istringstream fields(line);
    std::string device, mountPoint, fsType;
    fields >> device >> mountPoint >> fsType;
    mountPoint = Unescape(mountPoint);
    bool volume = mountPoint.rfind("/media/", 0) == 0 || mountPoint.rfind("/mnt/", 0) == 0 ||
                  mountPoint.rfind("/run/media/", 0) == 0;
    if (!volume) continue;
    std::string label = mountPoint.substr(mountPoint.find_last_of('/') + 1);
    t.drives[next] = Drive{next, mountPoint, TypeOfMount(mountPoint, fsType), label, ""};
    ++next;
  }
}

void MapDrive(char letter, const std::string& hostRoot, DriveType type, const std::string& label,
              const std::string& remoteName, uint32_t flags) {
  char up = UpperAscii(letter);
  table().drives[up] = Drive{up, TrimTrailingSlash(hostRoot), type, label, remoteName, flags};
}

void UnmapDrive(char letter) {
  table().drives.erase(UpperAscii(letter));
}

void MapShare(const std::string& server, const std::string& share, const std::string& hostRoot) {
  // Lower case makes a share mapped again in another case replace its root rather than add a
  // second entry.
  std::string prefix = Lower("\\\\" + server + "\\" + share);
  auto& shares = table().shares;
  for (ShareRoot& s : shares)
    if (s.prefix == prefix) {
      s.hostRoot = TrimTrailingSlash(hostRoot);
      return;
    }
  shares.push_back(ShareRoot{prefix, TrimTrailingSlash(hostRoot)});
}

std::vector<Drive> Drives() {
  std::vector<Drive> out;
  for (const auto& [letter, drive] : table().drives) out.push_back(drive);
  return out;
}

std::optional<Drive> FindDrive(char letter) {
  auto& drives = table().drives;
  auto it = drives.find(UpperAscii(letter));
  if (it == drives.end()) return std::nullopt;
  return it->second;
}

std::vector<ShareRoot> ShareRoots() {
  return table().shares;
}

uint32_t LogicalDrives() {
  uint32_t mask = 0;
  // With C and D in the table the bits are 2 and 3, so the mask is 4 + 8 = 12.
  for (const auto& [letter, drive] : table().drives) mask |= 1u << (letter - 'A');
  return mask;
}

DriveType DriveTypeOfRoot(const std::string& root) {
  std::optional<Drive> drive = DriveOfRoot(root);
  if (!drive) return DriveType::NoRootDir;
  return IsFolder(drive->hostRoot) ? drive->type : DriveType::NoRootDir;
}

bool ReadVolumeInformation(const std::string& root, VolumeInformation& info) {
  std::optional<Drive> drive = DriveOfRoot(root);
  if (!drive || !IsFolder(drive->hostRoot)) return false;
  info.label = drive->label;
  info.flags = drive->flags;
  return true;
}

bool ReadNetworkConnection(char letter, std::string& remoteName) {
  std::optional<Drive> drive = FindDrive(letter);
  // On false, `remoteName` keeps what the caller had in it.
  if (!drive || drive->remoteName.empty()) return false;
  remoteName = drive->remoteName;
  return true;
}

}  // namespace trimwell::platform
