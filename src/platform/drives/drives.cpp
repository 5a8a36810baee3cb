#include "platform/drives/drives.h"

#include <cctype>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <utility>

#include "platform/base/ascii.h"
#include "platform/base/faults.h"
#include "platform/drives/host_probe.h"
#include "platform/drives/letter_memory.h"

namespace trimwell::platform {
namespace {

// The table's lock is held only to read or change the table, never while
// anything else runs: a rebuild works out the letters with it unlocked, so
// whatever a lookup asks, it cannot wait on a lock its own thread holds. The
// letter memory has a lock of its own, which may be held while the table's
// is taken, never the other way round.
struct Table {
  std::mutex mutex;
  bool built = false;
  std::map<char, Drive> drives;
  std::map<char, std::string> keys;  // the key of each letter given to a volume
  std::set<char> mapped;             // letters mapped by MapDrive: kept through rebuilds
  unsigned mappedChanges = 0;        // counts changes of `mapped`, for a rebuild to see them
  std::vector<ShareRoot> shares;
  std::vector<std::string> problems;

  std::mutex memoryMutex;  // guards the three below
  LetterMemory memory;
  std::string memoryFile;  // as set; empty for the default
  bool saveMemory = true;  // whether a rebuild writes the memory file
};

Table& TheTable() {
  static Table t;
  return t;
}

// Set while this thread rebuilds the table: a lookup made meanwhile sees the
// table as it was, rather than starting a rebuild within the rebuild.
thread_local bool rebuilding = false;

// The table, built from the mount table on first use.
Table& Built() {
  Table& t = TheTable();
  bool built;
  {
    std::lock_guard lock(t.mutex);
    built = t.built;
  }
  if (!built && !rebuilding) RefreshDriveTable();
  return t;
}

std::string TrimTrailingSlash(std::string root) {
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root.empty() ? "/" : root;
}

// What is at a drive's folder; empty when a network drive gave no answer in
// time.
std::optional<PathKind> KindOfRoot(const Drive& d) {
  return ProbeHostPath<PathKind>(d.hostRoot, d.type == DriveType::Remote, KindOfHostPath);
}

Drive DriveOf(char letter, const Volume& v) {
  return Drive{letter,       v.hostRoot.empty() ? "" : TrimTrailingSlash(v.hostRoot),
               v.type,       v.label,
               v.remoteName, v.flags};
}

// Gives each volume its remembered letter while that is free, then the
// others the first free letter that no absent volume remembers (or, when
// every one is remembered, the first free one). `taken` holds the letters
// that are not free.
std::map<char, const Volume*> AssignLetters(LetterMemory& memory, std::set<char> taken,
                                            const std::vector<Volume>& volumes,
                                            std::vector<std::string>& problems) {
  std::map<char, const Volume*> given;
  auto give = [&](char letter, const Volume& v) {
    given[letter] = &v;
    taken.insert(letter);
  };
  std::vector<const Volume*> waiting;
  for (const Volume& v : volumes) {
    std::optional<char> old = memory.LetterOf(v.key);
    if (old && !taken.count(*old))
      give(*old, v);
    else
      waiting.push_back(&v);
  }
  for (const Volume* v : waiting) {
    char pick = 0;
    for (char c = kFirstVolumeLetter; c <= 'Z' && !pick; ++c)
      if (!taken.count(c) && !memory.Remembers(c)) pick = c;
    for (char c = kFirstVolumeLetter; c <= 'Z' && !pick; ++c)
      if (!taken.count(c)) pick = c;
    if (!pick) {
      problems.push_back("no drive letter left for " +
                         (v->hostRoot.empty() ? v->key : v->hostRoot));
      continue;
    }
    give(pick, *v);
    memory.Remember(pick, v->key);
  }
  return given;
}

// What a letter's volume is, for telling a changed volume from the same one;
// none when the letter has no volume with a medium.
std::optional<std::string> Identity(const std::map<char, Drive>& drives,
                                    const std::map<char, std::string>& keys, char letter) {
  auto it = drives.find(letter);
  if (it == drives.end() || it->second.hostRoot.empty()) return std::nullopt;
  const Drive& d = it->second;
  auto key = keys.find(letter);
  return (key == keys.end() ? "" : key->second) + "\n" + d.hostRoot + "\n" + d.label + "\n" +
         d.remoteName + "\n" + std::to_string(static_cast<int>(d.type)) + "\n" +
         std::to_string(d.flags);
}

std::string ReadMountInfo() {
  std::ifstream in("/proc/self/mountinfo");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// What a root names: a drive letter ("C:\", "c:") or a mapped share
// ("\\srv\share\").
struct RootTarget {
  Drive drive;
  bool mounted = false;  // from the mount table: there while it is mounted
};

std::optional<RootTarget> TargetOfRoot(const std::string& root) {
  Table& t = Built();
  std::lock_guard lock(t.mutex);
  if (root.size() >= 2 && root[1] == ':' && std::isalpha(static_cast<unsigned char>(root[0]))) {
    char letter = UpperAscii(root[0]);
    auto it = t.drives.find(letter);
    if (it == t.drives.end()) return std::nullopt;
    return RootTarget{it->second, !t.mapped.count(letter)};
  }
  auto separator = [](char c) { return c == '\\' || c == '/'; };
  if (root.size() < 2 || !separator(root[0]) || !separator(root[1])) return std::nullopt;
  size_t server = 2, share = root.find_first_of("\\/", server);
  if (share == std::string::npos || share == server) return std::nullopt;
  size_t end = root.find_first_of("\\/", share + 1);
  std::string name = root.substr(share + 1, end == std::string::npos ? end : end - share - 1);
  if (name.empty()) return std::nullopt;
  std::string prefix = LowerAscii("\\\\" + root.substr(server, share - server) + "\\" + name);
  for (const ShareRoot& s : t.shares)
    if (s.prefix == prefix)
      return RootTarget{Drive{0, s.hostRoot, DriveType::Remote, s.label, prefix, s.flags}, false};
  return std::nullopt;
}

// Writes the letters given since the last write to the memory file; with
// the memory's lock held. Letters given while writing was off stay to be
// written, should it be turned on.
void SaveLetterMemoryNow(Table& t) {
  std::string file = t.memoryFile.empty() ? DefaultLetterMemoryFile() : t.memoryFile;
  IoError error;
  if (t.memory.changed && t.memory.savable && !file.empty() &&
      !SaveLetterMemory(file, LetterMemoryText(t.memory), error)) {
    std::lock_guard lock(t.mutex);
    t.problems.push_back("drive letter memory " + file + " not written: " + error.message);
  }
  t.memory.changed = false;
}

}  // namespace

VolumeChanges RebuildDriveTable(std::string_view mountInfo, const SystemFolders& folders) {
  std::vector<std::string> parseProblems;
  std::vector<MountEntry> mounts = ParseMountInfo(mountInfo, &parseProblems);
  VolumeList found = FindVolumes(mounts, folders);
  Table& t = TheTable();
  bool wasRebuilding = std::exchange(rebuilding, true);
  VolumeChanges changes;
  // The letters are worked out from the mapped letters as they were; when a
  // letter was mapped or unmapped meanwhile, they are worked out again.
  for (bool committed = false; !committed;) {
    std::vector<std::string> problems = parseProblems;
    std::set<char> taken;
    unsigned mappedChanges;
    {
      std::lock_guard lock(t.mutex);
      taken.insert(t.mapped.begin(), t.mapped.end());
      mappedChanges = t.mappedChanges;
    }
    taken.insert('C');
    std::map<char, const Volume*> given;
    {
      std::lock_guard memoryLock(t.memoryMutex);
      std::string memoryFile = t.memoryFile.empty() ? DefaultLetterMemoryFile() : t.memoryFile;
      if (!t.memory.loaded) t.memory = LoadLetterMemory(memoryFile, problems);
      given = AssignLetters(t.memory, taken, found.volumes, problems);
    }
    faults::Reached(faults::Point::DriveLettersWorkedOut);
    std::lock_guard lock(t.mutex);
    if (t.mappedChanges != mappedChanges) continue;
    const std::map<char, Drive> before = t.drives;
    const std::map<char, std::string> keysBefore = t.keys;
    std::erase_if(t.drives, [&](const auto& entry) { return !t.mapped.count(entry.first); });
    t.keys.clear();
    if (!t.mapped.count('C')) {
      t.drives['C'] = DriveOf('C', found.root);
      t.keys['C'] = found.root.key;
    }
    for (const auto& [letter, volume] : given) {
      t.drives[letter] = DriveOf(letter, *volume);
      t.keys[letter] = volume->key;
    }
    for (char c = 'A'; c <= 'Z'; ++c) {
      std::optional<std::string> was = Identity(before, keysBefore, c);
      std::optional<std::string> is = Identity(t.drives, t.keys, c);
      if (was == is) continue;
      if (was) changes.removed |= 1u << (c - 'A');
      if (is) changes.arrived |= 1u << (c - 'A');
    }
    t.built = true;
    t.problems = problems;
    committed = true;
  }
  rebuilding = wasRebuilding;

  std::lock_guard memoryLock(t.memoryMutex);
  if (t.saveMemory) SaveLetterMemoryNow(t);
  return changes;
}

VolumeChanges RefreshDriveTable() {
  return RebuildDriveTable(ReadMountInfo());
}

void ResetDriveTable() {
  Table& t = TheTable();
  {
    std::lock_guard lock(t.mutex);
    t.mapped.clear();
    ++t.mappedChanges;
    t.shares.clear();
  }
  RefreshDriveTable();
}

std::string DriveLetterMemoryFile() {
  Table& t = TheTable();
  std::lock_guard lock(t.memoryMutex);
  return t.memoryFile.empty() ? DefaultLetterMemoryFile() : t.memoryFile;
}

void SetDriveLetterMemoryFile(const std::string& hostPath) {
  Table& t = TheTable();
  std::lock_guard lock(t.memoryMutex);
  t.memoryFile = hostPath;
  t.memory = LetterMemory{};
}

void SetDriveLetterMemorySaved(bool saved) {
  Table& t = TheTable();
  std::lock_guard lock(t.memoryMutex);
  t.saveMemory = saved;
  if (saved) SaveLetterMemoryNow(t);
}

std::vector<std::string> DriveTableProblems() {
  Table& t = Built();
  std::lock_guard lock(t.mutex);
  return t.problems;
}

void MapDrive(char letter, const std::string& hostRoot, DriveType type, const std::string& label,
              const std::string& remoteName, uint32_t flags) {
  Table& t = Built();
  std::lock_guard lock(t.mutex);
  char up = UpperAscii(letter);
  t.drives[up] = Drive{up, TrimTrailingSlash(hostRoot), type, label, remoteName, flags};
  t.keys.erase(up);
  t.mapped.insert(up);
  ++t.mappedChanges;
}

void UnmapDrive(char letter) {
  Table& t = Built();
  std::lock_guard lock(t.mutex);
  char up = UpperAscii(letter);
  t.drives.erase(up);
  t.keys.erase(up);
  t.mapped.erase(up);
  ++t.mappedChanges;
}

void MapShare(const std::string& server, const std::string& share, const std::string& hostRoot,
              const std::string& label, uint32_t flags) {
  Table& t = Built();
  std::lock_guard lock(t.mutex);
  ShareRoot root{LowerAscii("\\\\" + server + "\\" + share), TrimTrailingSlash(hostRoot), label,
                 flags};
  for (ShareRoot& s : t.shares)
    if (s.prefix == root.prefix) {
      s = root;
      return;
    }
  t.shares.push_back(root);
}

std::vector<Drive> AllDrives() {
  Table& t = Built();
  std::lock_guard lock(t.mutex);
  std::vector<Drive> out;
  for (const auto& [letter, drive] : t.drives) out.push_back(drive);
  return out;
}

std::vector<Drive> Drives() {
  std::vector<Drive> out = AllDrives();
  std::erase_if(out, [](const Drive& d) { return d.hostRoot.empty(); });
  return out;
}

std::optional<Drive> FindDrive(char letter) {
  Table& t = Built();
  std::lock_guard lock(t.mutex);
  auto it = t.drives.find(UpperAscii(letter));
  if (it == t.drives.end() || it->second.hostRoot.empty()) return std::nullopt;
  return it->second;
}

std::vector<ShareRoot> ShareRoots() {
  Table& t = Built();
  std::lock_guard lock(t.mutex);
  return t.shares;
}

uint32_t LogicalDrives() {
  Table& t = Built();
  std::lock_guard lock(t.mutex);
  uint32_t mask = 0;
  for (const auto& [letter, drive] : t.drives) mask |= 1u << (letter - 'A');
  return mask;
}

DriveType DriveTypeOfRoot(const std::string& root) {
  std::optional<RootTarget> target = TargetOfRoot(root);
  if (!target) return DriveType::NoRootDir;
  const Drive& d = target->drive;
  // A mounted volume is there without a look at it; so is a drive without a medium.
  if (target->mounted || d.hostRoot.empty()) return d.type;
  // A share that gives no answer keeps its type; only a folder seen missing has none.
  std::optional<PathKind> kind = KindOfRoot(d);
  return kind && *kind != PathKind::Folder ? DriveType::NoRootDir : d.type;
}

bool ReadVolumeInformation(const std::string& root, VolumeInformation& info) {
  std::optional<RootTarget> target = TargetOfRoot(root);
  if (!target || target->drive.hostRoot.empty()) return false;
  const Drive& d = target->drive;
  if (KindOfRoot(d) != PathKind::Folder) return false;
  info.label = d.label;
  info.flags = d.flags;
  return true;
}

bool ReadNetworkConnection(char letter, std::string& remoteName) {
  Table& t = Built();
  std::lock_guard lock(t.mutex);
  auto it = t.drives.find(UpperAscii(letter));
  if (it == t.drives.end() || it->second.remoteName.empty()) return false;
  remoteName = it->second.remoteName;
  return true;
}

}  // namespace trimwell::platform
