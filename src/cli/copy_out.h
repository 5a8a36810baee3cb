// trimwell-cli --output-dir: where each file's compacted copy goes, the
// checks made before anything is written, and the run that writes the copies.
#pragma once

#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/terminal_window.h"

namespace trimwell::cli {

// Where the copy of the file at `path` goes below the output folder, with
// "/" separators: for a match of the folder search whose engine path ends
// with its separator `prefix` ("C:\site\"), its path below that folder; for a
// file named directly or listed (`prefix` empty), its own name.
std::string CopyName(const std::string& path, const std::string& prefix = {});

// Leaves out an entry whose file (same device and inode) already has the
// same copy name; false, with `error` naming both, when two files would land
// on one copy (shown below `shownFolder`, the output folder as given).
bool PlanCopies(std::vector<BatchEntry>& entries, const std::string& shownFolder,
                std::string& error);

// Runs --output-dir on `entries` into the folder `outputDir` (an engine
// path): the checks (two files for one copy, the folder inside one of
// `searched`, a copy landing on a file read), then the copies, with a report
// like a rewrite's. `unread` counts paths that failed before. The exit
// status.
int CopyOut(const Options& options, const std::string& outputDir, std::vector<BatchEntry> entries,
            const std::vector<std::string>& searched, int unread);

}  // namespace trimwell::cli
