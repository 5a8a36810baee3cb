#include "platform/drives/paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/base/pseudo_file_systems.h"
#include "platform/base/unique_fd.h"
#include "platform/drives/current_folder.h"
#include "platform/rewrite/secure_path.h"

namespace trimwell::platform {

static_assert(kMaxHostPath + 1 == PATH_MAX);

namespace {

std::string HostCwd() {
  char buf[PATH_MAX];
  if (getcwd(buf, sizeof buf) == nullptr) return "/";
  return buf;
}

}  // namespace

std::optional<std::string> ToHostPath(const std::string& path) {
  std::optional<std::string> full = FullPathName(path);
  if (!full) return std::nullopt;
  return HostPathOfFullPath(*full);
}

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
  // A last name that leads through a magic link of /proc is refused too:
  // the walk of the whole path names the links.
  bool magic = false;
  UniqueFd whole(OpenWithoutMagicLinks(AT_FDCWD, abs.c_str(), O_PATH | O_CLOEXEC, magic));
  if (magic) {
    names.push_back(last);
    std::vector<PathStep> through;
    if (WalkHostNames(names, true, through, error))
      FailWith(error, EPERM, "the path leads through a magic link of /proc");
    return std::nullopt;
  }
  std::vector<std::string> comps;
  for (PathStep& step : steps) comps.push_back(std::move(step.name));
  if (!last.empty()) comps.push_back(std::move(last));
  std::optional<std::string> windows = WindowsNameOfNames(comps);
  if (!windows) FailWith(error, ENOENT, "the path cannot be named on any drive");
  return windows;
}

}  // namespace trimwell::platform
