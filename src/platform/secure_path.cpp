#include "platform/secure_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <deque>

namespace trimwell::platform {
namespace {

constexpr int kMaxLinks = 40;  // as the kernel: more links on one path is a loop

// Puts the names of `path` in front of the names still to walk.
void PushNames(std::deque<std::string>& pending, const std::string& path) {
  std::deque<std::string> names;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    if (slash > start) names.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  pending.insert(pending.begin(), names.begin(), names.end());
}

// The rule the kernel applies to links in sticky folders, for every folder:
// our own links and root's are followed, others only when their owner also
// owns what they point to.
bool LinkAllowed(const struct stat& link, int folder, const std::string& name) {
  if (link.st_uid == geteuid() || link.st_uid == 0) return true;
  struct stat target;
  return fstatat(folder, name.c_str(), &target, 0) == 0 && target.st_uid == link.st_uid;
}

UniqueFd OpenFolder(int at, const char* name) {
  return UniqueFd(openat(at, name, O_PATH | O_DIRECTORY | O_CLOEXEC));
}

}  // namespace

bool OpenParentFolder(const std::string& host, UniqueFd& folder, std::string& name,
                      IoError& error) {
  UniqueFd current = OpenFolder(AT_FDCWD, !host.empty() && host[0] == '/' ? "/" : ".");
  if (!current) return FailWith(error, errno);
  std::deque<std::string> pending;
  PushNames(pending, host);
  int links = 0;
  while (!pending.empty()) {
    std::string part = std::move(pending.front());
    pending.pop_front();
    bool last = pending.empty();
    if (part == "." || part == "..") {
      if (part == ".." && !(current = OpenFolder(current.get(), "..")))
        return FailWith(error, errno);
      if (last) return FailWith(error, EISDIR);
      continue;
    }
    UniqueFd entry(openat(current.get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!entry && !(errno == ENOENT && last)) return FailWith(error, errno);
    struct stat st {};
    if (entry && fstat(entry.get(), &st) != 0) return FailWith(error, errno);
    if (entry && S_ISLNK(st.st_mode)) {
      if (++links > kMaxLinks) return FailWith(error, ELOOP);
      if (!LinkAllowed(st, current.get(), part))
        return FailWith(
            error, EPERM,
            "the symbolic link \"" + part + "\" belongs to another user than its target");
      std::string target(PATH_MAX, '\0');
      ssize_t n = readlinkat(entry.get(), "", target.data(), target.size());
      if (n < 0) return FailWith(error, errno);
      target.resize(static_cast<size_t>(n));
      if (!target.empty() && target[0] == '/' && !(current = OpenFolder(AT_FDCWD, "/")))
        return FailWith(error, errno);
      PushNames(pending, target);
      if (pending.empty()) return FailWith(error, EISDIR);  // a link to "/"
      continue;
    }
    if (last) {
      folder = std::move(current);
      name = std::move(part);
      return true;
    }
    if (!S_ISDIR(st.st_mode)) return FailWith(error, ENOTDIR);
    current = std::move(entry);
  }
  return FailWith(error, EISDIR);
}

}  // namespace trimwell::platform
