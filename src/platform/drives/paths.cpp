#include "platform/drives/paths.h"

#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/base/ascii.h"
#include "platform/base/process.h"
#include "platform/drives/current_folder.h"
#include "platform/names/lead_bytes.h"
#include "platform/rewrite/secure_path.h"

namespace trimwell::platform {

static_assert(kMaxHostPath + 1 == PATH_MAX);

namespace {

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

std::string JoinHost(const std::string& root, const std::vector<std::string>& comps) {
  std::string out = root == "/" ? "" : root;
  for (const std::string& c : comps) out += "/" + c;
  return out.empty() ? "/" : out;
}

std::string HostCwd() {
  char buf[PATH_MAX];
  if (getcwd(buf, sizeof buf) == nullptr) return "/";
  return buf;
}

// The components of `host` below `root`, when `root` covers it.
std::optional<std::vector<std::string>> Below(const std::string& root,
                                              const std::vector<std::string>& hostComps) {
  std::vector<std::string> rootComps;
  Resolve(rootComps, Split(root, '/'));
  if (rootComps.size() > hostComps.size()) return std::nullopt;
  for (size_t i = 0; i < rootComps.size(); ++i)
    if (rootComps[i] != hostComps[i]) return std::nullopt;
  return std::vector<std::string>(hostComps.begin() + static_cast<long>(rootComps.size()),
                                  hostComps.end());
}

}  // namespace

std::optional<std::string> ToHostPath(const std::string& path) {
  std::optional<std::string> full = FullPathName(path);
  if (!full) return std::nullopt;
  // A full path is "D:\names" or "\\server\share\names", already resolved.
  std::vector<std::string> names;
  for (size_t i = 0; i < full->size();) {
    size_t end = FindSeparator(*full, i);
    if (end == std::string::npos) end = full->size();
    names.push_back(full->substr(i, end - i));
    i = end + 1;
  }
  std::erase(names, std::string());
  if ((*full)[0] == '\\') {
    std::string prefix = LowerAscii("\\\\" + names[0] + "\\" + names[1]);
    for (const ShareRoot& s : ShareRoots())
      if (s.prefix == prefix)
        return JoinHost(s.hostRoot, std::vector<std::string>(names.begin() + 2, names.end()));
    return std::nullopt;
  }
  std::optional<Drive> drive = FindDrive((*full)[0]);
  if (!drive) return std::nullopt;
  return JoinHost(drive->hostRoot, std::vector<std::string>(names.begin() + 1, names.end()));
}

namespace {

// The Windows-style path of the host path made of `comps` below "/", on the
// drive or share with the longest root that covers it.
std::optional<std::string> WindowsPathOf(const std::vector<std::string>& comps) {
  for (const std::string& c : comps)
    if (FindSeparator(c) != std::string::npos) return std::nullopt;

  std::string prefix;
  std::optional<std::vector<std::string>> best;
  size_t bestDepth = 0;
  auto consider = [&](const std::string& root, const std::string& winPrefix) {
    auto below = Below(root, comps);
    if (!below) return;
    size_t depth = comps.size() - below->size();
    if (best && depth <= bestDepth) return;
    best = below;
    bestDepth = depth;
    prefix = winPrefix;
  };
  for (const Drive& drive : Drives()) consider(drive.hostRoot, std::string(1, drive.letter) + ":");
  for (const ShareRoot& s : ShareRoots()) consider(s.hostRoot, s.prefix);
  if (!best) return std::nullopt;

  std::string out = prefix + "\\";
  for (size_t i = 0; i < best->size(); ++i) out += (i ? "\\" : "") + (*best)[i];
  return out;
}

}  // namespace

std::optional<std::string> ToWindowsPath(const std::string& hostPath) {
  IoError error;
  return ToWindowsPath(hostPath, error);
}

std::optional<std::string> ToWindowsPath(const std::string& hostPath, IoError& error) {
  error = IoError{};
  if (hostPath.empty()) {
    FailWith(error, ENOENT);
    return std::nullopt;
  }
  std::string abs = hostPath[0] == '/' ? hostPath : HostCwd() + "/" + hostPath;
  std::vector<std::string> names = HostNames(abs);
  // The last name stays as given: a named link stays the link, and a name
  // that does not exist yet still converts. "." and ".." are resolved.
  std::string last;
  if (!names.empty() && names.back() != "." && names.back() != "..") {
    last = std::move(names.back());
    names.pop_back();
  }
  // The folder part is walked as the kernel walks it, each link judged as it
  // is met; the links that no later ".." takes back stay in the path, so the
  // rewrite judges them again.
  std::vector<PathStep> steps;
  if (!WalkHostNames(names, true, steps, error)) return std::nullopt;
  std::vector<std::string> comps;
  for (PathStep& step : steps) comps.push_back(std::move(step.name));
  if (!last.empty()) comps.push_back(std::move(last));
  std::optional<std::string> windows = WindowsPathOf(comps);
  if (!windows) FailWith(error, ENOENT, "the path cannot be named on any drive");
  return windows;
}

std::optional<std::string> WindowsNameOf(const std::string& hostPath) {
  if (hostPath.empty() || hostPath[0] != '/') return std::nullopt;
  std::vector<std::string> comps;
  Resolve(comps, Split(hostPath, '/'));
  return WindowsPathOf(comps);
}

}  // namespace trimwell::platform
