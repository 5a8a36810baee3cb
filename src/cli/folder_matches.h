// Gathers the batch from a folder argument: the search of the folder for the
// masks, its matches as batch entries shown under the argument as written,
// and what the search passed over, told on standard error.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/terminal_window.h"
#include "platform/files/stale_temporaries.h"

namespace trimwell::cli {

// Why a path that no drive can name is not read.
inline constexpr const char* kUnnamable = "the path cannot be named on any drive";

// What the folder searches passed over. A path met again (by the next mask,
// or by the file pass and the folder walk) counts once.
struct PassedOver {
  std::set<std::string> links;         // not followed
  std::set<std::string> unsearchable;  // reported on standard error
  std::set<std::string> kernel;        // on proc, sysfs and the like: skipped, no failure
};

// Searches a folder argument for the masks and appends its matches to the
// batch in the order found. Matches that are folders are reported and left
// out; so are names that cannot be searched. The folders read that list no
// link and no temporary's name go to `readPlain`, for the sweep. False when
// the masks are longer than the search takes.
bool AddFolderMatches(const std::string& arg, const std::string& folder,
                      const cli::Options& options, std::vector<cli::BatchEntry>& entries,
                      PassedOver& passed, platform::FoldersReadPlain& readPlain);

}  // namespace trimwell::cli
