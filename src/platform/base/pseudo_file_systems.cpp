#include "platform/base/pseudo_file_systems.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include <algorithm>
#include <array>

namespace trimwell::platform {
namespace {

// Types the kernel headers do not name; these are the kernel's values.
constexpr unsigned long kConfigFsMagic = 0x62656570;
constexpr unsigned long kFuseCtlMagic = 0x65735543;

// The kernel's own interfaces, by the type statfs reports. File systems of
// user data (tmpfs, ramfs, fuse, network file systems) are not among them.
constexpr std::array<unsigned long, 17> kPseudoTypes = {
    PROC_SUPER_MAGIC,     SYSFS_MAGIC,         DEBUGFS_MAGIC,    TRACEFS_MAGIC,  kConfigFsMagic,
    CGROUP_SUPER_MAGIC,   CGROUP2_SUPER_MAGIC, SECURITYFS_MAGIC, BPF_FS_MAGIC,   PSTOREFS_MAGIC,
    EFIVARFS_MAGIC,       SELINUX_MAGIC,       SMACK_MAGIC,      BINFMTFS_MAGIC, kFuseCtlMagic,
    RDTGROUP_SUPER_MAGIC, NSFS_MAGIC,
};

}  // namespace

bool IsPseudoFileSystem(int fd) {
  struct statfs fs;
  if (fstatfs(fd, &fs) != 0) return false;
  auto type = static_cast<unsigned long>(fs.f_type);
  return std::find(kPseudoTypes.begin(), kPseudoTypes.end(), type) != kPseudoTypes.end();
}

int OpenWithoutMagicLinks(int dirfd, const char* path, int flags, bool& magic) {
  magic = false;
  open_how how{};
  how.flags = static_cast<uint64_t>(flags);
  how.resolve = RESOLVE_NO_MAGICLINKS;
  int fd = static_cast<int>(syscall(SYS_openat2, dirfd, path, &how, sizeof how));
  if (fd >= 0 || (errno != ELOOP && errno != ENOSYS)) return fd;
  int code = errno;
  // ELOOP is a magic link when the plain resolution succeeds (it is never a
  // loop then). Without openat2 (kernels before 5.6) the path is opened as a
  // plain open would, and only the callers' other checks hold.
  int plain = openat(dirfd, path, code == ELOOP ? O_PATH | O_CLOEXEC : flags);
  if (plain < 0) return -1;
  if (code == ELOOP) {
    close(plain);
    magic = true;
    errno = ELOOP;
    return -1;
  }
  return plain;
}

}  // namespace trimwell::platform
