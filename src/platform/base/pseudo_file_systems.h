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

}  // namespace trimwell::platform
