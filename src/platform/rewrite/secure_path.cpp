#include "platform/rewrite/secure_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/base/pseudo_file_systems.h"

namespace trimwell::platform {
namespace {

constexpr int kMaxLinks = 40;  // as the kernel: more links on one path is a loop

using Object = std::shared_ptr<const UniqueFd>;

Object OpenedObject(int fd) {
  return fd < 0 ? nullptr : std::make_shared<const UniqueFd>(fd);
}

// The host path that `steps` show, for messages.
std::string ShownPath(const std::vector<PathStep>& steps) {
  std::string path;
  for (const PathStep& step : steps) path += "/" + step.name;
  return path.empty() ? "/" : path;
}

// One walk: the root it starts from and the links it has followed so far,
// counted over every nested link text as the kernel counts them.
class Walker {
 public:
  explicit Walker(Object root) : root_(std::move(root)) {}

  bool Walk(const std::vector<std::string>& names, bool followLast, std::vector<PathStep>& steps,
            IoError& error) {
    for (size_t i = 0; i < names.size(); ++i) {
      const std::string& name = names[i];
      if (name.empty() || name == ".") continue;
      if (name == "..") {
        Up(steps);
        continue;
      }
      // Past a name that was not reached, names are kept as written.
      if (!steps.empty() && !steps.back().object) {
        steps.push_back(Unreached(name, steps.back().error));
        continue;
      }
      UniqueFd entry(openat(Folder(steps), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
      struct stat st {};
      if (!entry || fstat(entry.get(), &st) != 0) {
        steps.push_back(Unreached(name, errno));
        continue;
      }
      bool last = i + 1 == names.size();
      if (!S_ISLNK(st.st_mode) || (last && !followLast)) {
        steps.push_back(PathStep{name, OpenedObject(entry.release()), false, {}, 0});
        continue;
      }
      if (!FollowLink(entry.get(), st, name, steps, error)) return false;
    }
    return true;
  }

 private:
  int Folder(const std::vector<PathStep>& steps) const {
    return (steps.empty() ? root_ : steps.back().object)->get();
  }

  static PathStep Unreached(const std::string& name, int why) {
    return PathStep{name, nullptr, false, {}, why};
  }

  // ".." leaves the folder a link led to for that folder's own parent, as the
  // kernel does: the link gives way to the steps its text resolved to first.
  static void Up(std::vector<PathStep>& steps) {
    while (!steps.empty() && steps.back().link) {
      std::vector<PathStep> target = std::move(steps.back().target);
      steps = std::move(target);
    }
    if (!steps.empty()) steps.pop_back();
  }

  // Reads the link `entry` once, resolves what was read, and judges the link
  // by the object that this text reached: the link that is followed is the
  // link that was checked, whatever happens to its name meanwhile.
  bool FollowLink(int entry, const struct stat& link, const std::string& name,
                  std::vector<PathStep>& steps, IoError& error) {
    if (++links_ > kMaxLinks) return FailWith(error, ELOOP);
    std::vector<PathStep> shown = steps;
    shown.push_back(Unreached(name, 0));
    // A magic link of /proc (root, cwd, fd/N of a process) has no text to
    // judge: it jumps to wherever the process stands, / included. It is
    // never followed, whoever owns it; a link whose text passes through one
    // is named with it.
    if (IsPseudoFileSystem(entry) && IsMagicLink(Folder(steps), name)) {
      if (outermost_.empty())
        return FailWith(error, EPERM,
                        "the symbolic link \"" + ShownPath(shown) + "\" is " + kMagicLinkWords);
      return FailWith(error, EPERM,
                      "the symbolic link \"" + outermost_ + "\" leads through \"" +
                          ShownPath(shown) + "\", " + kMagicLinkWords);
    }
    bool outermost = outermost_.empty();
    if (outermost) outermost_ = ShownPath(shown);
    bool followed = FollowText(entry, link, name, shown, steps, error);
    if (outermost) outermost_.clear();
    return followed;
  }

  static bool IsMagicLink(int folder, const std::string& name) {
    bool magic = false;
    UniqueFd fd(OpenWithoutMagicLinks(folder, name.c_str(), O_PATH | O_CLOEXEC, magic));
    return magic;
  }

  bool FollowText(int entry, const struct stat& link, const std::string& name,
                  const std::vector<PathStep>& shown, std::vector<PathStep>& steps,
                  IoError& error) {
    std::string text(PATH_MAX, '\0');
    ssize_t n = readlinkat(entry, "", text.data(), text.size());
    if (n < 0) return FailWith(error, errno);
    text.resize(static_cast<size_t>(n));
    std::vector<PathStep> target;
    if (text.empty() || text[0] != '/') target = steps;
    if (!Walk(HostNames(text), true, target, error)) return false;
    if (!Allowed(link, target)) {
      return FailWith(
          error, EPERM,
          "the symbolic link \"" + ShownPath(shown) + "\" belongs to another user than its target");
    }
    Object reached = target.empty() ? root_ : target.back().object;
    int why = target.empty() ? 0 : target.back().error;
    steps.push_back(PathStep{name, std::move(reached), true, std::move(target), why});
    return true;
  }

  // The rule the kernel applies to links in sticky folders, for every folder:
  // our own links and root's are followed, others only when their owner also
  // owns what they lead to.
  bool Allowed(const struct stat& link, const std::vector<PathStep>& target) const {
    if (link.st_uid == geteuid() || link.st_uid == 0) return true;
    const Object& reached = target.empty() ? root_ : target.back().object;
    struct stat st;
    return reached && fstat(reached->get(), &st) == 0 && st.st_uid == link.st_uid;
  }

  static constexpr const char* kMagicLinkWords =
      "a link of the kernel's /proc into a process (its root, cwd or open files): not followed";

  Object root_;
  int links_ = 0;
  std::string outermost_;  // the link being followed from the path itself
};

Object OpenRoot(IoError& error) {
  Object root = OpenedObject(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!root) FailWith(error, errno);
  return root;
}

}  // namespace

std::vector<std::string> HostNames(const std::string& host) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start <= host.size()) {
    size_t slash = host.find('/', start);
    if (slash == std::string::npos) slash = host.size();
    if (slash > start) names.push_back(host.substr(start, slash - start));
    start = slash + 1;
  }
  return names;
}

bool WalkHostNames(const std::vector<std::string>& names, bool followLast,
                   std::vector<PathStep>& steps, IoError& error) {
  Object root = OpenRoot(error);
  return root && Walker(std::move(root)).Walk(names, followLast, steps, error);
}

bool OpenParentFolder(const std::string& host, UniqueFd& folder, std::string& name,
                      IoError& error) {
  std::string absolute = host;
  if (absolute.empty() || absolute[0] != '/') {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr) return FailWith(error, errno);
    absolute = std::string(cwd) + "/" + host;
  }
  std::vector<std::string> names = HostNames(absolute);
  if (names.empty() || names.back() == "." || names.back() == "..") return FailWith(error, EISDIR);
  std::vector<PathStep> steps;
  if (!WalkHostNames(names, true, steps, error)) return false;
  // The object named at last, through every link that leads to it.
  while (!steps.empty() && steps.back().link) {
    std::vector<PathStep> target = std::move(steps.back().target);
    steps = std::move(target);
  }
  if (steps.empty()) return FailWith(error, EISDIR);  // a link to "/"
  const PathStep& last = steps.back();
  // The entry itself need not exist; the folder that holds it must.
  if (!last.object && last.error != ENOENT) return FailWith(error, last.error);
  if (steps.size() >= 2 && !steps[steps.size() - 2].object)
    return FailWith(error, steps[steps.size() - 2].error);
  int parent = steps.size() >= 2 ? steps[steps.size() - 2].object->get() : -1;
  UniqueFd opened(parent >= 0 ? fcntl(parent, F_DUPFD_CLOEXEC, 0)
                              : open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!opened) return FailWith(error, errno);
  struct stat st;
  if (fstat(opened.get(), &st) != 0) return FailWith(error, errno);
  if (!S_ISDIR(st.st_mode)) return FailWith(error, ENOTDIR);
  folder = std::move(opened);
  name = last.name;
  return true;
}

}  // namespace trimwell::platform
