// Share modes and "in use" probes, emulated with open-file-description locks
// so that they hold between processes. Private to the platform layer's file
// routines.
#pragma once

#include <cstdint>

#include "platform/base/file_access.h"

namespace trimwell::platform {

inline constexpr const char* kInUse = "file is in use by another program";

// The byte whose lock says that its holder denies others the right to write
// the file (ShareMode::Load), as the system's lock table shows it.
inline constexpr int64_t kDenyWriteLockByte = 0x7fffffff00000002LL;

// Places the locks of `mode` on `fd`; false when another opener's sharing
// forbids it.
bool ApplyShareMode(int fd, ShareMode mode);

// Whether another opener of the file denies others the right to write it
// (ShareMode::Load); the descriptor's own locks do not count.
bool WriteDeniedByOthers(int fd);

// Whether another program locks the file in any way: a byte-range lock of
// either kind anywhere in it, or a whole-file flock. The flock probe takes the
// lock itself, so that programs that flock the file wait until we are done.
bool LockedByOthers(int fd);

// Marks a temporary file of ours as in flight (a shared lock on the bytes the
// share modes use), so that another instance of the program leaves it alone.
bool HoldInFlight(int fd);

// True when no open file, in this process or another, has a share mode or
// an in-flight mark on the file: no instance of the program works on it.
bool NobodyWorksOn(int fd);

}  // namespace trimwell::platform
