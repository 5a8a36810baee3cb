#include "platform/rewrite/file_metadata.h"

#include <sys/ioctl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>

#include "platform/base/faults.h"
#include "platform/rewrite/rewrite_target.h"

namespace trimwell::platform {
namespace {

constexpr const char* kAccessList = "system.posix_acl_access";

bool Fail(IoError& error, int code, const std::string& what) {
  error.code = code;
  error.message = "cannot keep the file's " + what + ": " + ErrorText(code);
  return false;
}

// Every extended attribute of the file, by name; false when they cannot be
// listed (ENOTSUP counts as none).
bool ReadAttributes(int fd, std::map<std::string, std::string>& out, int& code) {
  out.clear();
  ssize_t size = flistxattr(fd, nullptr, 0);
  if (size < 0) {
    code = errno;
    return errno == ENOTSUP;
  }
  std::string names(static_cast<size_t>(size), '\0');
  size = flistxattr(fd, names.data(), names.size());
  if (size < 0) {
    code = errno;
    return false;
  }
  names.resize(static_cast<size_t>(size));
  for (size_t at = 0; at < names.size();) {
    std::string name = names.c_str() + at;
    at += name.size() + 1;
    ssize_t length = fgetxattr(fd, name.c_str(), nullptr, 0);
    std::string value(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length < 0 ||
        (length > 0 && (length = fgetxattr(fd, name.c_str(), value.data(), value.size())) < 0)) {
      code = errno;
      return false;
    }
    value.resize(static_cast<size_t>(length));
    out[name] = std::move(value);
  }
  return true;
}

bool SetAttribute(int fd, const std::string& name, const std::string& value, IoError& error) {
  if (fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) == 0) return true;
  return Fail(error, errno, "extended attribute " + name);
}

// The letters chattr uses for the kept flags of `flags`.
std::string FlagLetters(int flags) {
  static const struct {
    int flag;
    char letter;
  } kLetters[] = {{FS_NOATIME_FL, 'A'}, {FS_COMPR_FL, 'c'}, {FS_NOCOW_FL, 'C'}, {FS_NODUMP_FL, 'd'},
                  {FS_DIRSYNC_FL, 'D'}, {FS_SECRM_FL, 's'}, {FS_SYNC_FL, 'S'},  {FS_NOTAIL_FL, 't'},
                  {FS_TOPDIR_FL, 'T'},  {FS_UNRM_FL, 'u'}};
  std::string letters;
  for (const auto& [flag, letter] : kLetters)
    if (flags & flag) letters += letter;
  return letters;
}

}  // namespace

int InodeFlags(int fd) {
  int flags = 0;
  if (ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) return 0;
  return flags;
}

bool CopyInodeFlags(int flags, int to, IoError& error) {
  int wanted = flags & kKeptInodeFlags;
  int now = InodeFlags(to);
  // A new file may carry flags its folder passes on; only the old file's stay.
  if ((now & kKeptInodeFlags) == wanted) return true;
  int set = (now & ~kKeptInodeFlags) | wanted, code = 0;
  if (faults::Take(faults::Point::Flags, code) || ioctl(to, FS_IOC_SETFLAGS, &set) != 0)
    code = code ? code : errno;
  now = InodeFlags(to) & kKeptInodeFlags;
  if (now == wanted) return true;
  std::string change;
  if (int missing = wanted & ~now) change += "+" + FlagLetters(missing);
  if (int extra = now & ~wanted) change += (change.empty() ? "-" : " -") + FlagLetters(extra);
  error.code = code ? code : EPERM;
  error.message = "cannot keep the file's flags (chattr " + change + ")";
  return false;
}

bool CopyMetadata(int from, const struct stat& old, int to, IoError& error, bool keepOwner) {
  std::map<std::string, std::string> wanted, present;
  int code = 0;
  if (!ReadAttributes(from, wanted, code)) return Fail(error, code, "extended attributes");
  // The temporary file's marker is never copied: an old file that carries
  // one (its removal did not reach the disk before a power cut) loses it.
  wanted.erase(kTemporaryMarker);
  // A new file may have got attributes of its own (a default access list of
  // the folder): only the old file's may stay, and the marker.
  if (!ReadAttributes(to, present, code)) return Fail(error, code, "extended attributes");
  for (const auto& [name, value] : present)
    if (!wanted.count(name) && name != kTemporaryMarker && fremovexattr(to, name.c_str()) != 0)
      return Fail(error, errno, "extended attributes");

  bool keepGroup = keepOwner;
  if (keepOwner) {
    if (fchown(to, old.st_uid, old.st_gid) != 0) return Fail(error, errno, "owner");
  } else {
    keepGroup = fchown(to, static_cast<uid_t>(-1), old.st_gid) == 0;
  }
  // Without its group a file keeps no set-group-ID bit, which would give
  // the new group's rights.
  mode_t mode = old.st_mode & (keepGroup ? 07777 : 05777);
  if (fchmod(to, mode) != 0) return Fail(error, errno, "permissions");
  for (const auto& [name, value] : wanted)
    if (name != kAccessList && !SetAttribute(to, name, value, error)) return false;
  if (auto acl = wanted.find(kAccessList); acl != wanted.end())
    if (!SetAttribute(to, acl->first, acl->second, error)) return false;

  struct stat now;
  if (fstat(to, &now) != 0) return Fail(error, errno, "permissions");
  if ((keepOwner && now.st_uid != old.st_uid) || (keepGroup && now.st_gid != old.st_gid))
    return Fail(error, EPERM, "owner and group");
  if ((now.st_mode & 07777) != mode) {
    bool setId = (now.st_mode & 06000) != (mode & 06000);
    return Fail(error, EPERM, setId ? "set-user-ID or set-group-ID bit" : "permissions");
  }
  if (!ReadAttributes(to, present, code)) return Fail(error, code, "extended attributes");
  present.erase(kTemporaryMarker);
  if (present != wanted) return Fail(error, EPERM, "extended attributes or access list");
  return true;
}

}  // namespace trimwell::platform
