// Read leases: the kernel's word that nobody else has a file open for
// writing, and its notice the moment somebody opens it for writing or
// truncates it. The notice arrives as a signal whose handler gives the lease
// up at once, so the other program's open goes ahead without waiting; the
// rewrite sees the lease gone and leaves the file to it.
#pragma once

#include <sys/stat.h>

#include <cstdint>

namespace trimwell::platform {

enum class LeaseState {
  Held,         // nobody else writes the file
  InUse,        // another open file has it for writing
  Unavailable,  // the file system or the file's owner gives no lease
};

// Takes a read lease on `fd`, which must be open for reading only.
LeaseState TakeReadLease(int fd);

// True while the lease taken on `fd` stands, with no break pending.
bool LeaseIntact(int fd);

// Whether another process holds a lease on the file with this status (as
// the system's lock table lists it): a program that asked to be told before
// anybody writes the file. Asking opens nothing, so it breaks no lease.
bool LeasedByOthers(const struct stat& st);
// Whether a byte-range lock (POSIX or open file description) covers the byte
// at `offset` of that file, also telling LeasedByOthers on the way.
bool LockTableHolds(const struct stat& st, int64_t offset, bool& leasedByOthers);

}  // namespace trimwell::platform
