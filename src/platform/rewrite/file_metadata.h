// Gives a new file everything of an old one that is not its contents: owner,
// group, mode with its set-id and sticky bits, extended attributes and the
// access list. Order matters: a change of owner clears the set-id bits and the
// mode rewrites the access list's mask, so owner comes first, then the mode,
// then the attributes with the access list last. What the kernel quietly
// refuses (a set-group-ID bit for a group the caller is not in) is found by
// reading everything back.
#pragma once

#include <linux/fs.h>
#include <sys/stat.h>

#include "platform/base/io_error.h"

namespace trimwell::platform {

// Copies the metadata of the file open at `from` (whose status is `old`) to
// the file open at `to`, then checks that `to` has all of it. False with a
// message naming what could not be kept. Without `keepOwner` the owner stays
// the caller's, and the group and a set-group-ID bit are kept only where the
// caller may give that group.
bool CopyMetadata(int from, const struct stat& old, int to, IoError& error, bool keepOwner = true);

// Inode flags (chattr) a user may set and a rewrite keeps: A c C d D s S t T
// u. Flags the file system sets itself (ext4's e, I, N, E, V) are its own.
// The immutable and append-only flags (i, a) are never copied: such a file is
// not rewritten at all.
inline constexpr int kKeptInodeFlags = FS_NOATIME_FL | FS_COMPR_FL | FS_NOCOW_FL | FS_NODUMP_FL |
                                       FS_DIRSYNC_FL | FS_SECRM_FL | FS_SYNC_FL | FS_NOTAIL_FL |
                                       FS_TOPDIR_FL | FS_UNRM_FL;

inline constexpr const char* kImmutable = "file is immutable (chattr +i)";
inline constexpr const char* kAppendOnly = "file is append-only (chattr +a)";

// The inode flags of the file open at `fd`; 0 where the file system has none.
int InodeFlags(int fd);
// Gives the file open at `to`, still empty (C takes only on an empty file),
// the kept flags of `flags` and no other kept flag, then reads them back.
// False, with "cannot keep the file's flags (chattr +X)", when they differ.
bool CopyInodeFlags(int flags, int to, IoError& error);

}  // namespace trimwell::platform
