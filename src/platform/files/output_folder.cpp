#include "platform/files/output_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "platform/base/interrupts.h"
#include "platform/base/pseudo_file_systems.h"
#include "platform/drives/paths.h"
#include "platform/rewrite/file_metadata.h"
#include "platform/rewrite/rewrite_target.h"
#include "platform/rewrite/secure_path.h"
#include "platform/rewrite/share_locks.h"

namespace trimwell::platform {
namespace {

constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The names of a relative path ("sub/a.html"); none when one of them is
// empty, "." or "..", which would lead out of the folder or nowhere.
bool RelativeNames(const std::string& relative, std::vector<std::string>& names) {
  names.clear();
  for (size_t at = 0; at <= relative.size();) {
    size_t cut = relative.find('/', at);
    if (cut == std::string::npos) cut = relative.size();
    std::string name = relative.substr(at, cut - at);
    if (name.empty() || name == "." || name == "..") return false;
    names.push_back(std::move(name));
    at = cut + 1;
  }
  return !names.empty();
}

// The folder `name` in `parent`, made when missing. A symbolic link there
// is removed and a folder made in its place: the copy lands in the output
// folder, never where the link points. Anything else in the way is an error.
bool OpenOrMakeFolder(int parent, const std::string& name, UniqueFd& folder, IoError& error) {
  for (int attempt = 0; attempt < 10; ++attempt) {
    folder.reset(openat(parent, name.c_str(), kFolderFlags));
    if (folder) return true;
    int code = errno;
    struct stat st;
    if (code == ENOENT) {
      if (mkdirat(parent, name.c_str(), 0777) != 0 && (code = errno) != EEXIST)
        return FailWith(error, code, "cannot make the folder " + name + ": " + ErrorText(code));
    } else if ((code == ENOTDIR || code == ELOOP) &&
               fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
               S_ISLNK(st.st_mode)) {
      if (unlinkat(parent, name.c_str(), 0) != 0 && (code = errno) != ENOENT)
        return FailWith(error, code,
                        "cannot replace the symbolic link " + name + ": " + ErrorText(code));
    } else if (code == ENOTDIR) {
      return FailWith(error, code, name + " is in the way: not a folder");
    } else {
      return FailWith(error, code);
    }
  }
  return FailWith(error, ESTALE, "the folder " + name + " keeps changing");
}

}  // namespace

struct CopySource::State {
  UniqueFd fd;
  struct stat st {};
  int inodeFlags = 0;
};

CopySource::CopySource() : state_(std::make_unique<State>()) {}
CopySource::~CopySource() = default;

bool CopySource::Read(const std::string& path, std::string& bytes, IoError& error) {
  AbandonableWait mayBlock;  // a path or file on a dead mount
  std::optional<std::string> host = ToHostPath(path);
  if (!host) return FailWith(error, ENOENT, "no such drive or share");
  UniqueFd folder;
  std::string name;
  if (!OpenParentFolder(*host, folder, name, error)) return false;
  // O_NOATIME keeps the source's access time; only its owner (or root) may
  // ask for it.
  int flags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  UniqueFd& fd = state_->fd;
  fd.reset(openat(folder.get(), name.c_str(), flags | O_NOATIME));
  if (!fd && errno == EPERM) fd.reset(openat(folder.get(), name.c_str(), flags));
  if (!fd) return FailWith(error, errno);
  struct stat& st = state_->st;
  if (fstat(fd.get(), &st) != 0) return FailWith(error, errno);
  if (S_ISDIR(st.st_mode)) return FailWith(error, EISDIR);
  if (!S_ISREG(st.st_mode)) return FailWith(error, EINVAL, "not a regular file");
  if (IsPseudoFileSystem(fd.get())) return FailWith(error, EINVAL, kOnPseudoFileSystem);
  // A file another program writes would be copied half old, half new.
  if (!ApplyShareMode(fd.get(), ShareMode::Load)) return FailWith(error, EBUSY, kInUse);
  // The flags as opened: O_NOATIME may not be among them.
  fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  state_->inodeFlags = InodeFlags(fd.get());
  bytes.clear();
  char buffer[1 << 16];
  for (ssize_t n; (n = read(fd.get(), buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FailWith(error, errno);
    if (PendingInterrupt()) return FailWith(error, ECANCELED, "interrupted");
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

bool OutputFolder::Open(const std::string& path, IoError& error) {
  std::optional<std::string> host = ToHostPath(path);
  if (!host) return FailWith(error, ENOENT, "no such drive or share");
  // The deepest folder of the path that is there; the names below it are
  // made by Make.
  std::vector<std::string> names = HostNames(*host);
  missing_.clear();
  for (;;) {
    if (names.empty()) {
      base_.reset(open("/", kFolderFlags));
      break;
    }
    std::string prefix;
    for (const std::string& name : names) prefix += "/" + name;
    UniqueFd parent;
    std::string name;
    if (OpenParentFolder(prefix, parent, name, error)) {
      base_.reset(openat(parent.get(), name.c_str(), kFolderFlags));
      if (base_) break;
      if (errno != ENOENT) return FailWith(error, errno);
    } else if (error.code != ENOENT) {
      return false;
    }
    if (names.back() == "." || names.back() == "..")
      return FailWith(error, ENOENT, "no such folder: " + prefix);
    missing_.insert(missing_.begin(), names.back());
    names.pop_back();
  }
  if (!base_) return FailWith(error, errno);
  if (missing_.empty()) folder_.reset(dup(base_.get()));
  return true;
}

bool OutputFolder::Make(IoError& error) {
  if (folder_) return true;
  UniqueFd at(dup(base_.get()));
  for (const std::string& name : missing_) {
    int code = 0;
    if (mkdirat(at.get(), name.c_str(), 0777) != 0 && (code = errno) != EEXIST)
      return FailWith(error, code, "cannot make the folder " + name + ": " + ErrorText(code));
    at.reset(openat(at.get(), name.c_str(), kFolderFlags));
    if (!at && (code = errno))
      return FailWith(error, code, "cannot open the folder " + name + ": " + ErrorText(code));
  }
  folder_ = std::move(at);
  return true;
}

bool OutputFolder::LiesWithin(const FileStamp& folder) const {
  // From the folder (or the deepest folder on its way, while it is not
  // made) up to "/", whose ".." is itself.
  UniqueFd at(openat(folder_ ? folder_.get() : base_.get(), ".", kFolderFlags));
  for (int depth = 0; at && depth < 4096; ++depth) {
    struct stat st;
    if (fstat(at.get(), &st) != 0) return false;
    if (StampOf(st).device == folder.device && StampOf(st).inode == folder.inode) return true;
    UniqueFd up(openat(at.get(), "..", kFolderFlags));
    struct stat upSt;
    if (!up || fstat(up.get(), &upSt) != 0 || SameFile(st, upSt)) return false;
    at = std::move(up);
  }
  return false;
}

bool OutputFolder::LookUp(const std::string& relative, FileStamp& stamp) const {
  std::vector<std::string> names;
  if (!folder_ || !RelativeNames(relative, names)) return false;
  UniqueFd at(openat(folder_.get(), ".", kFolderFlags));
  for (size_t i = 0; at && i + 1 < names.size(); ++i)
    at.reset(openat(at.get(), names[i].c_str(), kFolderFlags));
  struct stat st;
  if (!at || fstatat(at.get(), names.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  stamp = StampOf(st);
  return true;
}

bool OutputFolder::Write(const std::string& relative, std::string_view bytes,
                         const CopySource& source, IoError& error) {
  std::vector<std::string> names;
  if (!RelativeNames(relative, names))
    return FailWith(error, EINVAL, "not a name in the output folder");
  if (!folder_) return FailWith(error, ENOENT, "the output folder is not made");
  UniqueFd at(openat(folder_.get(), ".", kFolderFlags));
  if (!at) return FailWith(error, errno);
  for (size_t i = 0; i + 1 < names.size(); ++i) {
    UniqueFd next;
    if (!OpenOrMakeFolder(at.get(), names[i], next, error)) return false;
    at = std::move(next);
  }
  const CopySource::State& from = *source.state_;
  Temporary tmp;
  // The flags go on while the file is empty, as some (C) take only then.
  if (!tmp.Create(at.get(), error) || !CopyInodeFlags(from.inodeFlags, tmp.fd(), error) ||
      !WriteAll(tmp.fd(), bytes, error) || !tmp.Name(error) ||
      !CopyMetadata(from.fd.get(), from.st, tmp.fd(), error, geteuid() == 0))
    return false;
  // The times last: writing the bytes set them to now.
  const struct timespec times[2] = {from.st.st_atim, from.st.st_mtim};
  if (futimens(tmp.fd(), times) != 0)
    return FailWith(error, errno, "cannot keep the file's times: " + ErrorText(errno));
  if (!FlushFile(tmp.fd(), error) || !tmp.Unmark(error)) return false;
  if (PendingInterrupt()) return FailWith(error, ECANCELED, "interrupted");
  // A rename replaces a file or a symbolic link by that name, never what a
  // link points to.
  if (renameat(at.get(), tmp.name().c_str(), at.get(), names.back().c_str()) != 0)
    return FailWith(error, errno);
  tmp.Keep();
  return FlushFolder(at.get(), tmp.fd(), error);
}

}  // namespace trimwell::platform
