/*
 * Asks the kernel for the type number of the file system behind an open descriptor and looks it up
 * in a fixed list; an unlisted type counts as ordinary.
 */
#include "platform/pseudo_file_systems.h"

#include <linux/magic.h>
#include <sys/vfs.h>

#include <algorithm>
#include <iterator>

namespace trimwell::platform {
namespace {

// Magic numbers that <linux/magic.h> does not carry.
constexpr unsigned long kConfigFsMagic = 0x62656570;
constexpr unsigned long kFuseControlMagic = 0x65735543;

// Order does not matter, as the lookup is a linear search.
constexpr unsigned long kPseudo[] = {
    PROC_SUPER_MAGIC,     SYSFS_MAGIC,         DEBUGFS_MAGIC,    TRACEFS_MAGIC,  kConfigFsMagic,
    CGROUP_SUPER_MAGIC,   CGROUP2_SUPER_MAGIC, SECURITYFS_MAGIC, SELINUX_MAGIC,  SMACK_MAGIC,
    BPF_FS_MAGIC,         EFIVARFS_MAGIC,      PSTOREFS_MAGIC,   BINFMTFS_MAGIC, NSFS_MAGIC,
    RDTGROUP_SUPER_MAGIC, kFuseControlMagic,
};

}  // namespace

bool IsPseudoFileSystem(int fd) {
  struct statfs fs;
  if (fstatfs(fd, &fs) != 0) return false;
  // The field is signed and some magic numbers set bit 31, so with a 32-bit long they would read
  // as negative without the cast.
  auto type = static_cast<unsigned long>(fs.f_type);
  return std::find(std::begin(kPseudo), std::end(kPseudo), type) != std::end(kPseudo);
}

}  // namespace trimwell::platform
