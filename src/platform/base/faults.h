// Test seam for the safe rewrite: lets a test make the next write, flush,
// folder flush or rename fail with a chosen error, as a full disk or a device error would, and
// stand in for file systems this machine lacks: one that gives no lease, one
// that refuses to exchange two names, one that quietly drops inode flags.
// It also lets a test act at one exact moment of a rewrite, as another
// program might by chance: right before two names are exchanged.
// For the drive table, it lets a test act at one exact moment of a rebuild,
// as another thread might by chance: after the letters are worked out and
// before they are put in the table.
//
// The points exist in test binaries only. The sources that hold them are
// built a second time with TRIMWELL_FAULT_POINTS for the tests (see
// CMakeLists.txt); in the programs Take is a constant false and Reached does
// nothing, the compiler drops them, and no pending failure or action is there
// for a thread to read.
#pragma once

#ifdef TRIMWELL_FAULT_POINTS
#include <functional>
#endif

namespace trimwell::platform::faults {

enum class Point {
  Write,
  Flush,
  FolderFlush,
  Rename,
  Lease,
  Exchange,
  Flags,
  UnnamedFile,
  DriveLettersWorkedOut,
  kCount
};

#ifdef TRIMWELL_FAULT_POINTS

// `action` runs, once, when the next operation reaches `point`.
void RunAtNext(Point point, std::function<void()> action);
// Runs the action pending at `point`, if any, and forgets it.
void Reached(Point point);

// An operation at `point` fails with errno `error`: the next one, or the one
// after `skip` more that succeed.
void FailNext(Point point, int error, int skip = 0);
// Forgets every pending failure and action.
void Clear();
// True when an injected failure is pending at `point`; consumes it and sets
// `error`.
bool Take(Point point, int& error);

#else

constexpr void Reached(Point) {}

constexpr bool Take(Point, int&) {
  return false;
}

#endif

}  // namespace trimwell::platform::faults
