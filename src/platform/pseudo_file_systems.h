// Kernel pseudo file systems (proc, sysfs, debugfs, tracefs, configfs,
// cgroup and the like): their "files" are views of the kernel, not stored
// text. A read of one may block for ever (/proc/kmsg) or take something away
// (kernel messages, trace records), so they are recognised before the first
// read and never read.
#pragma once

namespace trimwell::platform {

inline constexpr const char* kOnPseudoFileSystem =
    "a file of a kernel pseudo file system (proc, sysfs and the like): not read";

// True when the open descriptor `fd` lies on such a file system. False when
// its file system cannot be told (fstatfs fails).
bool IsPseudoFileSystem(int fd);

}  // namespace trimwell::platform
