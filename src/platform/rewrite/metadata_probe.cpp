#include "platform/rewrite/metadata_probe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/base/faults.h"
#include "platform/base/unique_fd.h"
#include "platform/rewrite/file_metadata.h"

namespace trimwell::platform {
namespace {

// File systems that make no file without a name say so in these ways.
bool UnnamedFilesRefused(int code) {
  return code == EOPNOTSUPP || code == EISDIR || code == EINVAL;
}

bool InOurGroups(gid_t gid) {
  if (gid == getegid()) return true;
  int count = getgroups(0, nullptr);
  std::vector<gid_t> groups(count > 0 ? static_cast<size_t>(count) : 0);
  count = getgroups(static_cast<int>(groups.size()), groups.data());
  for (int i = 0; i < count; ++i)
    if (groups[static_cast<size_t>(i)] == gid) return true;
  return false;
}

// What the status tells of a rewrite's CopyMetadata, with its words: a new
// file is ours, and only root (taken as holding CAP_CHOWN and CAP_FSETID)
// gives it another owner, a group it is not in, or a set-group-ID bit for one.
bool PredictFromStatus(int folder, const struct stat& st, IoError& error) {
  if (geteuid() == 0) return true;
  struct stat dir {};
  // A new file in a set-group-ID folder gets the folder's group, which it may keep.
  bool folderGroup = fstat(folder, &dir) == 0 && (dir.st_mode & S_ISGID) && dir.st_gid == st.st_gid;
  bool ownGroup = folderGroup || InOurGroups(st.st_gid);
  if (st.st_uid != geteuid() || !ownGroup) {
    error.code = EPERM;
    error.message = "cannot keep the file's owner: " + ErrorText(EPERM);
    return false;
  }
  if ((st.st_mode & S_ISGID) && !InOurGroups(st.st_gid)) {
    error.code = EPERM;
    error.message = "cannot keep the file's set-user-ID or set-group-ID bit: " + ErrorText(EPERM);
    return false;
  }
  return true;
}

}  // namespace

bool ProbeKeptMetadata(int folder, int file, const struct stat& st, int inodeFlags,
                       IoError& error) {
  int code = 0;
  // The same mode as a rewrite's temporary file, so that a folder's default
  // access list meets it as it meets that one.
  UniqueFd probe;
  if (!faults::Take(faults::Point::UnnamedFile, code))
    probe.reset(openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
  if (!probe) {
    code = code ? code : errno;
    if (UnnamedFilesRefused(code)) return PredictFromStatus(folder, st, error);
    return FailWith(error, code, "cannot create a temporary file: " + ErrorText(code));
  }
  // In the order of a rewrite: the flags while the file is empty, then the rest.
  return CopyInodeFlags(inodeFlags, probe.get(), error) &&
         CopyMetadata(file, st, probe.get(), error);
}

}  // namespace trimwell::platform
