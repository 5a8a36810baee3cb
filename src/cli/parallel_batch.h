// The batch run of trimwell-cli on several worker threads. Most of a file's
// time is its flush to disk, and flushes of different files overlap.
#pragma once

#include <cstdint>

#include "core/batch.h"

namespace trimwell::cli {

inline constexpr int kDefaultJobs = 8;
// What the workers may hold at once: about twice a file's size each, so the
// read text and its compaction fit. A larger file runs alone.
inline constexpr int64_t kMemoryBudget = int64_t{32} << 20;

// CompressAll with `jobs` workers: the same question, bytes written, FileDone
// calls in list order, and report. Entries that name one file (the same path,
// a hard link, a symbolic link) are worked on by one worker in list order, so
// a later entry sees what the earlier one left. `jobs` 1 is CompressAll. The
// window's list must not change during the run.
bool CompressAllParallel(BatchWindow& window, int jobs, const CompressOptions& options = {});

}  // namespace trimwell::cli
