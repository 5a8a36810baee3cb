// The batch run of trimwell-cli on several worker threads, with group commit:
// files are read, compacted and their new text written by the workers, and
// then put on disk a group at a time (platform/files/rewrite_group.h), where a
// flush of each file would wait for the disk once per file.
#pragma once

#include <cstdint>

#include "core/batch.h"

namespace trimwell::cli {

inline constexpr int kDefaultJobs = 8;
// What the workers may hold at once: about twice a file's size each, so the
// read text and its compaction fit. A larger file runs alone.
inline constexpr int64_t kMemoryBudget = int64_t{32} << 20;
// A commit group: this many files, or this much new text, whichever comes
// first. One group is staged while the one before it is committed, so a
// crash leaves at most twice kGroupFiles temporary files behind.
inline constexpr long kGroupFiles = 128;
inline constexpr int64_t kGroupBytes = int64_t{16} << 20;

// CompressAll with `jobs` workers: the same question, bytes written, FileDone
// calls in list order, and report; every rewrite is on disk, names included,
// when it returns. Entries that name one file (the same path,
// a hard link, a symbolic link) are worked on by one worker in list order, so
// a later entry sees what the earlier one left. `jobs` 1 is CompressAll. The
// window's list must not change during the run.
bool CompressAllParallel(BatchWindow& window, int jobs, const CompressOptions& options = {});

}  // namespace trimwell::cli
