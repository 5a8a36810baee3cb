// Temporary files that killed runs left beside the files of a run: a run that
// writes removes those that provably hold nothing a user needs; every other
// one is told on standard error, also with --quiet, as only the user can tell
// what it holds.
#pragma once

#include <vector>

#include "cli/terminal_window.h"
#include "platform/files/stale_temporaries.h"

namespace trimwell::cli {

// Sweeps the folders of `entries` and tells, a line each, the temporaries
// that stay and, when `remove` is false and not `quiet`, those that a run
// that writes would remove. `clearLine` first clears the progress bar's
// line. `readPlain`, when given, holds folders that a search has just read
// (stale_temporaries.h). Gives how many stay.
int SweepAndTell(const std::vector<BatchEntry>& entries, bool remove, bool quiet, bool clearLine,
                 const platform::FoldersReadPlain* readPlain = nullptr);

}  // namespace trimwell::cli
