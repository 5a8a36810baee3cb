#include "platform/rewrite/share_locks.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

namespace trimwell::platform {
namespace {

// Sharing is recorded as one-byte locks far beyond any real content, so they
// never clash with locks that programs place on the data itself, while a lock
// another program holds on the whole file still covers them.
constexpr off_t kLockBase = 0x7fffffff00000000LL;
constexpr off_t kReadAccess = 0, kWriteAccess = 1, kDenyWrite = 2, kShareBytes = 3;
static_assert(kLockBase + kDenyWrite == kDenyWriteLockByte);

bool Lock(int fd, short type, off_t which, int command = F_OFD_SETLK) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = kLockBase + which;
  fl.l_len = 1;
  return fcntl(fd, command, &fl) == 0;
}

// True when another open file description holds a lock on the bytes from
// `start` (`length` 0: to the end of any file).
bool OthersHold(int fd, off_t start, off_t length) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = length;
  if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
  return fl.l_type != F_UNLCK;
}

}  // namespace

bool ApplyShareMode(int fd, ShareMode mode) {
  switch (mode) {
    case ShareMode::Measure:
      return Lock(fd, F_RDLCK, kReadAccess) && Lock(fd, F_RDLCK, kWriteAccess) &&
             !OthersHold(fd, kLockBase + kDenyWrite, 1);
    case ShareMode::Load:
      return Lock(fd, F_RDLCK, kReadAccess) && Lock(fd, F_RDLCK, kDenyWrite) &&
             !OthersHold(fd, kLockBase + kWriteAccess, 1);
  }
  return false;
}

bool WriteDeniedByOthers(int fd) {
  return OthersHold(fd, kLockBase + kDenyWrite, 1);
}

bool LockedByOthers(int fd) {
  if (OthersHold(fd, 0, 0)) return true;
  return flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

bool HoldInFlight(int fd) {
  return Lock(fd, F_RDLCK, kReadAccess);
}

bool NobodyWorksOn(int fd) {
  return !OthersHold(fd, kLockBase, kShareBytes);
}

}  // namespace trimwell::platform
