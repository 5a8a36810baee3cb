#include "platform/file_metadata.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>

#include "platform/rewrite_target.h"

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

}  // namespace

bool CopyMetadata(int from, const struct stat& old, int to, IoError& error) {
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

  if (fchown(to, old.st_uid, old.st_gid) != 0) return Fail(error, errno, "owner");
  if (fchmod(to, old.st_mode & 07777) != 0) return Fail(error, errno, "permissions");
  for (const auto& [name, value] : wanted)
    if (name != kAccessList && !SetAttribute(to, name, value, error)) return false;
  if (auto acl = wanted.find(kAccessList); acl != wanted.end())
    if (!SetAttribute(to, acl->first, acl->second, error)) return false;

  struct stat now;
  if (fstat(to, &now) != 0) return Fail(error, errno, "permissions");
  if (now.st_uid != old.st_uid || now.st_gid != old.st_gid)
    return Fail(error, EPERM, "owner and group");
  if ((now.st_mode & 07777) != (old.st_mode & 07777)) {
    bool setId = (now.st_mode & 06000) != (old.st_mode & 06000);
    return Fail(error, EPERM, setId ? "set-user-ID or set-group-ID bit" : "permissions");
  }
  if (!ReadAttributes(to, present, code)) return Fail(error, code, "extended attributes");
  present.erase(kTemporaryMarker);
  if (present != wanted) return Fail(error, EPERM, "extended attributes or access list");
  return true;
}

}  // namespace trimwell::platform
