#include "platform/base/pseudo_file_systems.h"

#include <linux/magic.h>
#include <sys/vfs.h>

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

}  // namespace trimwell::platform
