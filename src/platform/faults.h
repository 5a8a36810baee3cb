// Test seam for the safe rewrite: lets a test make the next write, flush,
// folder flush or rename fail with a chosen error, as a full disk or a device error would, and
// stand in for file systems this machine lacks: one that gives no lease, one
// that refuses to exchange two names, one that quietly drops inode flags.
#pragma once

namespace trimwell::platform::faults {

enum class Point { Write, Flush, FolderFlush, Rename, Lease, Exchange, Flags, UnnamedFile, kCount };

// An operation at `point` fails with errno `error`: the next one, or the one
// after `skip` more that succeed.
void FailNext(Point point, int error, int skip = 0);
// Forgets every pending failure.
void Clear();
// True when an injected failure is pending at `point`; consumes it and sets
// `error`.
bool Take(Point point, int& error);

}  // namespace trimwell::platform::faults
