// trimwell-cli - : the text on standard input, compacted to standard output,
// for editors and build steps. No file is touched.
#pragma once

#include "cli/cli_options.h"

namespace trimwell::cli {

// Writes the compacted text when it is shorter, else the input as it came.
// Input that is never compacted passes through unchanged and gives 1, as
// does a failed read or write; messages and the report go to standard error.
int FilterStandardInput(const Options& options);

}  // namespace trimwell::cli
