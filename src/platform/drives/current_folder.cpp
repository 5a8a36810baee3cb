/*
 * Turns Windows-style paths into full ones against remembered current folders, and keeps the
 * process's own set of them. A path is split into a root prefix and a list of names, the names are
 * resolved as text, and the two are joined again; whether the folder can be entered matters only
 * when it is to become current. The process's set is made on first use and guarded by one mutex,
 * and a move is tried on a copy that replaces the set on success.
 */
#include "platform/drives/current_folder.h"

#include <unistd.h>

#include <climits>
#include <mutex>
#include <vector>

#include "platform/base/ascii.h"
#include "platform/drives/full_paths.h"
#include "platform/drives/host_probe.h"
#include "platform/names/lead_bytes.h"

namespace trimwell::platform {
namespace {

bool HasDriveLetter(std::string_view p) {
  return p.size() >= 2 && IsAsciiLetter(p[0]) && p[1] == ':';
}

// The part of a full path before its first folder: "C:" or "\\srv\share".
std::string_view RootPrefix(std::string_view full) {
  if (HasDriveLetter(full)) return full.substr(0, 2);
  // In "\\srv\share\docs" the separators are at 5 and 11, so the first 11 characters are the
  // prefix; without a second separator the whole text is.
  size_t server = FindSeparator(full, 2);
  size_t share = server == std::string_view::npos ? server : FindSeparator(full, server + 1);
  return full.substr(0, share);
}

// Applies the names of `rel` to `names`: empty names and "." vanish, ".."
// drops the last name but never climbs above the root.
void Resolve(std::vector<std::string>& names, std::string_view rel) {
  for (size_t i = 0; i <= rel.size();) {
    size_t end = FindSeparator(rel, i);
    if (end == std::string_view::npos) end = rel.size();
    std::string_view name = rel.substr(i, end - i);
    if (name == "..") {
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != ".") {
      // Copied into a string of its own, because `rel` may view a temporary, such as OfDrive's
      // result.
      names.emplace_back(name);
    }
    i = end + 1;
  }
}

// The separator after the prefix is written even when there are no names, which gives a root its
// form "C:\"; one name gives "C:\Temp".
std::string Join(std::string_view prefix, const std::vector<std::string>& names) {
  std::string out(prefix);
  out += '\\';
  for (size_t i = 0; i < names.size(); ++i) out += (i ? "\\" : "") + names[i];
  return out;
}

// Whether a full path names a folder that the process may enter; on a network
// drive or share the look runs within the time limit, and no answer in time
// is no folder.
bool CanEnterFullPath(const std::string& full) {
  std::optional<std::string> host = HostPathOfFullPath(full);
  return host &&
         ProbeHostPath<bool>(*host, OnNetworkHostPath(*host), CanEnterHostFolder).value_or(false);
}

std::string HostWorkingDirectoryInWindowsForm() {
  char buf[PATH_MAX];
  if (getcwd(buf, sizeof buf) != nullptr)
    if (std::optional<std::string> win = WindowsNameOf(buf)) return *win;
  // Reached when the working directory cannot be read or has no Windows name.
  return "C:\\";
}

}  // namespace

CurrentFolders::CurrentFolders(std::string current) : current_(std::move(current)) {
  if (HasDriveLetter(current_)) drives_[UpperAscii(current_[0])] = current_;
}

std::string CurrentFolders::OfDrive(char letter) const {
  char up = UpperAscii(letter);
  if (HasDriveLetter(current_) && UpperAscii(current_[0]) == up) return current_;
  auto it = drives_.find(up);
  return it != drives_.end() ? it->second : std::string(1, up) + ":\\";
}

std::optional<std::string> CurrentFolders::FullPath(std::string_view path) const {
  if (path.empty()) return std::nullopt;
  std::string p(path);
  for (size_t i = 0; i < p.size(); i = NextCharIndex(p, i))
    if (p[i] == '/') p[i] = '\\';

  std::string prefix;
  std::vector<std::string> names;
  std::string_view rest = p;
  if (p.size() >= 2 && p[0] == '\\' && p[1] == '\\') {
    std::string_view root = RootPrefix(p);
    size_t server = FindSeparator(p, 2);
    // Refuses "\\srv" (no separator after the server), "\\\x" (empty server) and "\\srv\" (the
    // root ends right after that separator, so the share is empty).
    if (server == std::string_view::npos || server == 2 || root.size() == server + 1)
      return std::nullopt;
    prefix = root;
    rest = rest.substr(root.size());
  } else if (HasDriveLetter(p)) {
    prefix = {UpperAscii(p[0]), ':'};
    rest = rest.substr(2);
    // Only a path with no separator after the colon starts from the drive's folder: with D:\Music
    // remembered, "D:..\Docs" starts with Music, drops it and gives "D:\Docs".
    if (rest.empty() || rest[0] != '\\') Resolve(names, std::string_view(OfDrive(p[0])).substr(2));
  } else {
    prefix = RootPrefix(current_);
    if (p[0] != '\\') Resolve(names, std::string_view(current_).substr(prefix.size()));
  }
  Resolve(names, rest);
  return Join(prefix, names);
}

bool CurrentFolders::Set(std::string_view path) {
  std::optional<std::string> full = FullPath(path);
  if (!full) return false;
  std::optional<std::string> host = HostPathOfFullPath(*full);
  if (!host) return false;
  // Going to the host path and back names the folder by its own drive; when no Windows name comes
  // back, the full path stands as it is.
  std::string own = WindowsNameOf(*host).value_or(*full);
  if (!CanEnterFullPath(own)) return false;
  // Nothing is stored until every check has passed. A move to a share leaves the drives'
  // remembered folders alone.
  current_ = own;
  if (HasDriveLetter(current_)) drives_[UpperAscii(current_[0])] = current_;
  return true;
}

namespace {

std::mutex processMutex;
std::optional<CurrentFolders> processFolders;

// The caller must hold processMutex, both for the creation on first use and for as long as it uses
// the reference.
CurrentFolders& Locked() {
  if (!processFolders) processFolders.emplace(HostWorkingDirectoryInWindowsForm());
  return *processFolders;
}

}  // namespace

CurrentFolders ProcessCurrentFolders() {
  std::lock_guard lock(processMutex);
  return Locked();
}

std::string CurrentDirectory() {
  std::lock_guard lock(processMutex);
  return Locked().Current();
}

bool SetCurrentDirectory(std::string_view path) {
  // Entering may wait on a network share: the lock is not held meanwhile.
  CurrentFolders folders = ProcessCurrentFolders();
  if (!folders.Set(path)) return false;
  std::lock_guard lock(processMutex);
  processFolders = std::move(folders);
  return true;
}

std::optional<std::string> FullPathName(std::string_view path) {
  std::lock_guard lock(processMutex);
  return Locked().FullPath(path);
}

void ResetCurrentDirectories() {
  // Worked out before the lock is taken, so other threads do not wait on the host meanwhile.
  std::string start = HostWorkingDirectoryInWindowsForm();
  std::lock_guard lock(processMutex);
  processFolders.emplace(std::move(start));
}

}  // namespace trimwell::platform
