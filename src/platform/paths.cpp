#include "platform/paths.h"

#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/ascii.h"

namespace trimwell::platform {

static_assert(kMaxHostPath + 1 == PATH_MAX);

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = LowerAscii(c);
  return s;
}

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
  if (path.empty()) return std::nullopt;
  std::string p = path;
  for (char& c : p)
    if (c == '/') c = '\\';

  if (p.size() >= 2 && p[0] == '\\' && p[1] == '\\') {
    std::vector<std::string> parts = Split(p.substr(2), '\\');
    if (parts.size() < 2 || parts[0].empty() || parts[1].empty()) return std::nullopt;
    std::string prefix = Lower("\\\\" + parts[0] + "\\" + parts[1]);
    for (const ShareRoot& s : ShareRoots()) {
      if (s.prefix != prefix) continue;
      std::vector<std::string> comps;
      Resolve(comps, std::vector<std::string>(parts.begin() + 2, parts.end()));
      return JoinHost(s.hostRoot, comps);
    }
    return std::nullopt;
  }

  bool hasDrive = p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':';
  if (!hasDrive && p[0] != '\\') {
    for (char& c : p)
      if (c == '\\') c = '/';
    return p;  // relative to the working directory
  }

  std::string rest = hasDrive ? p.substr(2) : p;
  bool rooted = !rest.empty() && rest[0] == '\\';
  // "\name" and "d:name" depend on the current folder, which is on the current drive.
  std::string cwd = hasDrive && rooted ? std::string() : CurrentDirectory();
  char letter = hasDrive ? UpperAscii(p[0]) : cwd[0];
  std::optional<Drive> drive = FindDrive(letter);
  if (!drive) return std::nullopt;
  std::vector<std::string> comps;
  if (!rooted && letter == cwd[0] && cwd.size() > 3)
    Resolve(comps, Split(cwd.substr(3), '\\'));  // "d:name" is relative to d's current folder
  Resolve(comps, Split(rest, '\\'));
  return JoinHost(drive->hostRoot, comps);
}

namespace {

// The components of a host path, as the kernel resolves it: the longest
// leading run of `parts` that exists goes through realpath, links and ".."
// included; what follows it is resolved lexically.
std::vector<std::string> KernelResolve(const std::vector<std::string>& parts) {
  std::vector<std::string> comps;
  for (size_t n = parts.size(); n > 0; --n) {
    std::string prefix;
    for (size_t i = 0; i < n; ++i) prefix += "/" + parts[i];
    if (char* real = realpath(prefix.c_str(), nullptr)) {
      Resolve(comps, Split(real, '/'));
      free(real);
      Resolve(comps, std::vector<std::string>(parts.begin() + static_cast<long>(n), parts.end()));
      return comps;
    }
  }
  Resolve(comps, parts);
  return comps;
}

// The Windows-style path of the host path made of `comps` below "/", on the
// drive or share with the longest root that covers it.
std::optional<std::string> WindowsPathOf(const std::vector<std::string>& comps) {
  for (const std::string& c : comps)
    if (c.find('\\') != std::string::npos) return std::nullopt;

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
  if (hostPath.empty()) return std::nullopt;
  std::string abs = hostPath[0] == '/' ? hostPath : HostCwd() + "/" + hostPath;
  std::vector<std::string> parts;
  for (std::string& part : Split(abs, '/'))
    if (!part.empty()) parts.push_back(std::move(part));
  // The last name stays as given: a named link stays the link, and a name
  // that does not exist yet still converts. "." and ".." are resolved.
  std::string last;
  if (!parts.empty() && parts.back() != "." && parts.back() != "..") {
    last = std::move(parts.back());
    parts.pop_back();
  }
  std::vector<std::string> comps = KernelResolve(parts);
  if (!last.empty()) comps.push_back(std::move(last));
  return WindowsPathOf(comps);
}

std::string CurrentDirectory() {
  // The working directory is already resolved by the kernel.
  std::vector<std::string> comps;
  Resolve(comps, Split(HostCwd(), '/'));
  std::optional<std::string> win = WindowsPathOf(comps);
  return win && win->size() >= 3 && (*win)[1] == ':' ? *win : "C:\\";
}

}  // namespace trimwell::platform
