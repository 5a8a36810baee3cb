/*
 * Translates between full Windows-style paths and host paths, working on strings and the drive
 * table alone. In one direction the path is cut at its separators, the first name or two pick a
 * drive or share, and the remaining names are appended to its host root. In the other, the host
 * path becomes a list of components that is compared with the root of each mapped drive and share,
 * and the deepest root that covers it gives the prefix.
 */
#include "platform/drives/full_paths.h"

#include "platform/base/ascii.h"
#include "platform/drives/drives.h"
#include "platform/names/lead_bytes.h"

namespace trimwell::platform {
namespace {

// Empty parts are kept: "/a//b" gives "", "a", "" and "b". Resolve drops them later.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : s) {
    if (c == sep) {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  parts.push_back(cur);
  return parts;
}

// Applies the components of `rel` to `comps`: empty and "." vanish, ".." pops
// but never above the root.
void Resolve(std::vector<std::string>& comps, const std::vector<std::string>& rel) {
  for (const std::string& c : rel) {
    if (c.empty() || c == ".") continue;
    if (c == "..") {
      if (!comps.empty()) comps.pop_back();
      continue;
    }
    comps.push_back(c);
  }
}

// The root "/" is taken as an empty string, or "/" with "a" would come out as "//a". With no
// components that leaves nothing, so "/" is put back at the end.
std::string JoinHost(const std::string& root, const std::vector<std::string>& comps) {
  std::string out = root == "/" ? "" : root;
  for (const std::string& c : comps) out += "/" + c;
  return out.empty() ? "/" : out;
}

// The components of `host` below `root`, when `root` covers it.
std::optional<std::vector<std::string>> Below(const std::string& root,
                                              const std::vector<std::string>& hostComps) {
  std::vector<std::string> rootComps;
  Resolve(rootComps, Split(root, '/'));
  // Whole components are compared, not characters, so a root "/media/st" does not cover
  // "/media/stick".
  if (rootComps.size() > hostComps.size()) return std::nullopt;
  for (size_t i = 0; i < rootComps.size(); ++i)
    if (rootComps[i] != hostComps[i]) return std::nullopt;
  return std::vector<std::string>(hostComps.begin() + static_cast<long>(rootComps.size()),
                                  hostComps.end());
}

}  // namespace

std::optional<std::string> HostPathOfFullPath(const std::string& full) {
  // A full path is "D:\names" or "\\server\share\names", already resolved.
  std::vector<std::string> names;
  for (size_t i = 0; i < full.size();) {
    size_t end = FindSeparator(full, i);
    if (end == std::string::npos) end = full.size();
    names.push_back(full.substr(i, end - i));
    i = end + 1;
  }
  // The leading "\\" of a share and doubled or trailing separators leave empty names. Without them
  // names[0] is the server or the "D:" part.
  std::erase(names, std::string());
  if (names.empty()) return std::nullopt;
  if (full[0] == '\\') {
    if (names.size() < 2) return std::nullopt;
    // ShareRoot keeps its prefix in lower case, so the name asked for must be lowered before the
    // comparison.
    std::string prefix = LowerAscii("\\\\" + names[0] + "\\" + names[1]);
    for (const ShareRoot& s : ShareRoots())
      if (s.prefix == prefix)
        return JoinHost(s.hostRoot, std::vector<std::string>(names.begin() + 2, names.end()));
    return std::nullopt;
  }
  std::optional<Drive> drive = FindDrive(full[0]);
  if (!drive) return std::nullopt;
  return JoinHost(drive->hostRoot, std::vector<std::string>(names.begin() + 1, names.end()));
}

std::optional<std::string> WindowsNameOfNames(const std::vector<std::string>& comps) {
  // A separator inside a host name would read back as two names, so such a path has no
  // Windows-style name.
  for (const std::string& c : comps)
    if (FindSeparator(c) != std::string::npos) return std::nullopt;

  std::string prefix;
  std::optional<std::vector<std::string>> best;
  size_t bestDepth = 0;
  auto consider = [&](const std::string& root, const std::string& winPrefix) {
    auto below = Below(root, comps);
    if (!below) return;
    size_t depth = comps.size() - below->size();
    // Only a deeper root replaces the one found. With C: on "/" and E: on "/media/stick",
    // "/media/stick/a" has depth 0, then 2, and becomes "E:\a". On equal depth the first one
    // stays: a drive before a share, and the lower letter before the higher.
    if (best && depth <= bestDepth) return;
    best = below;
    bestDepth = depth;
    prefix = winPrefix;
  };
  for (const Drive& drive : Drives()) consider(drive.hostRoot, std::string(1, drive.letter) + ":");
  for (const ShareRoot& s : ShareRoots()) consider(s.hostRoot, s.prefix);
  if (!best) return std::nullopt;

  // The separator after the prefix is written even when no names follow, so a drive's own root
  // reads "E:\" and not "E:".
  std::string out = prefix + "\\";
  for (size_t i = 0; i < best->size(); ++i) out += (i ? "\\" : "") + (*best)[i];
  return out;
}

std::optional<std::string> WindowsNameOf(const std::string& hostPath) {
  if (hostPath.empty() || hostPath[0] != '/') return std::nullopt;
  std::vector<std::string> comps;
  Resolve(comps, Split(hostPath, '/'));
  return WindowsNameOfNames(comps);
}

bool OnNetworkHostPath(const std::string& host) {
  std::optional<std::string> own = WindowsNameOf(host);
  if (!own) return false;
  if ((*own)[0] == '\\') return true;  // a \\server\share
  std::optional<Drive> drive = FindDrive((*own)[0]);
  return drive && drive->type == DriveType::Remote;
}

}  // namespace trimwell::platform
