// Whether an open file or folder lies on a kernel interface file system
// (proc, sysfs, debugfs, cgroup and the like). Such file systems hold no one's
// work: their "files" are the kernel's state, generated as they are read, and
// their links (/proc/<pid>/cwd, /proc/<pid>/root) lead back into the whole
// machine without end. A folder walk refuses to enter a folder on one, and a
// file on one is never read for compaction nor rewritten.
#pragma once

namespace trimwell::platform {

inline constexpr const char* kOnPseudoFileSystem =
    "a file of a kernel pseudo file system (proc, sysfs and the like): not read";

// True when `fd` (any descriptor, O_PATH ones too) is on such a file system.
// False when it is not, and when the system cannot say (the caller's own
// checks then decide).
bool IsPseudoFileSystem(int fd);

// Opens `path` (relative to the folder `dirfd`, or absolute) with the open
// `flags`, following its links as the kernel does, but none of the
// kernel's magic links: /proc/PID/root, cwd, exe, fd/N and the like, which
// do not resolve their text but jump straight to an object anywhere on the
// machine. -1 with errno on failure; `magic` is set when the path resolves
// only through such a link.
int OpenWithoutMagicLinks(int dirfd, const char* path, int flags, bool& magic);

}  // namespace trimwell::platform
