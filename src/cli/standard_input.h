// trimwell-cli - : the text on standard input, compacted to standard output,
// for editors and build steps, or checked (--check -) for a hook that pipes
// in the staged text of a file. No file is touched.
#pragma once

#include "cli/cli_options.h"
#include "core/compress.h"

namespace trimwell::cli {

// Writes the compacted text when it is shorter, else the input as it came.
// Input that is never compacted passes through unchanged and gives 1, as
// does a failed read or write; messages go to standard error, the report
// too with --verbose. With --check nothing is written but, when the input
// would be compacted, its name and by how much ("page.html: would be 1,204
// bytes shorter"), and the status is --check's: 0, 1, or 2 when the input
// could not be read. `compress` holds the --keep-pre and --line-ends chosen.
int FilterStandardInput(const Options& options, const CompressOptions& compress);

}  // namespace trimwell::cli
