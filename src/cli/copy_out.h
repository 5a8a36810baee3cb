// trimwell-cli --output-dir: the checks made before anything is written, and
// the run that writes the copies (where each copy goes: cli/copy_names.h).
#pragma once

#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/copy_names.h"
#include "cli/terminal_window.h"

namespace trimwell::cli {

// Runs --output-dir on `entries` into the folder `outputDir` (an engine
// path): the checks (two files for one copy, the folder inside one of
// `searched`, a copy landing on a file read), then the copies, with a report
// like a rewrite's. `unread` counts paths that failed before. The exit
// status.
int CopyOut(const Options& options, const std::string& outputDir, std::vector<BatchEntry> entries,
            const std::vector<std::string>& searched, int unread);

}  // namespace trimwell::cli
