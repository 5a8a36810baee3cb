// Where trimwell-cli --output-dir puts each file's copy, and the files that
// would land on one copy.
#pragma once

#include <string>
#include <vector>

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

// A copy's path as shown: below the output folder as the user wrote it.
std::string ShownCopy(std::string folder, const std::string& copyName);

}  // namespace trimwell::cli
