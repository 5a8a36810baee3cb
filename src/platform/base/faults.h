// Test seam for the safe rewrite: lets a test make the next write, flush,
// folder flush or rename fail with a chosen error, as a full disk or a device error would, and
// stand in for file systems this machine lacks: one that gives no lease, one
// that refuses to exchange two names, one that quietly drops inode flags.
//
// The points exist in test binaries only. The sources that hold them are
// built a second time with TRIMWELL_FAULT_POINTS for the tests (see
// CMakeLists.txt); in the programs Take is a constant false, the compiler
// drops the branches, and no pending failure is there for a thread to read.
#pragma once

namespace trimwell::platform::faults {

enum class Point { Write, Flush, FolderFlush, Rename, Lease, Exchange, Flags, UnnamedFile, kCount };

#ifdef TRIMWELL_FAULT_POINTS

// An operation at `point` fails with errno `error`: the next one, or the one
// after `skip` more that succeed.
void FailNext(Point point, int error, int skip = 0);
// Forgets every pending failure.
void Clear();
// True when an injected failure is pending at `point`; consumes it and sets
// `error`.
bool Take(Point point, int& error);

#else

constexpr bool Take(Point, int&) {
  return false;
}

#endif

}  // namespace trimwell::platform::faults
