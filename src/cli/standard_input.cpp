#include "cli/standard_input.h"

#include <cerrno>
#include <iostream>

#include "cli/terminal_text.h"
#include "cli/terminal_window.h"
#include "core/batch.h"
#include "core/code_literals.h"
#include "core/compress.h"
#include "platform/files/files.h"

namespace trimwell::cli {
namespace {

constexpr int kExitFailed = 1;

int CouldNotWrite(const platform::IoError& error) {
  std::cerr << "trimwell-cli: could not write to standard output: " << ForStderr(error.message)
            << "\n";
  return kExitFailed;
}

}  // namespace

int FilterStandardInput(const Options& options) {
  const std::string shown = options.stdinName.empty() ? "standard input" : options.stdinName;
  std::string input;
  platform::IoError error;
  if (!platform::ReadStandardInput(input, kLargestRewritable, error)) {
    if (error.code != EFBIG) {
      // Nothing is written: a reader of the output must not take part of
      // the input for all of it.
      std::cerr << "trimwell-cli: " << ForStderr(shown)
                << ": could not read: " << ForStderr(error.message) << "\n";
      return kExitFailed;
    }
    // Too large to compact: what was read and the rest are passed on as they come.
    std::cerr << "trimwell-cli: " << ForStderr(shown) << ": " << Describe(CompressOutcome::TooLarge)
              << "; passed through unchanged\n";
    if (!platform::WriteStandardOutput(input, error) || !platform::CopyStandardInputToOutput(error))
      return CouldNotWrite(error);
    return kExitFailed;
  }

  CompressOptions compress;
  compress.keepBlocks = options.keepPre;
  compress.lineEnds = options.lineEnds;
  compress.noticeBlocks = !options.keepPre && options.verbose;
  std::string compacted;
  CompressResult result = CompressText(input, compacted, compress, SourceKindOf(options.stdinName));
  bool shorter = result.outcome == CompressOutcome::Rewritten;
  if (!platform::WriteStandardOutput(shorter ? compacted : input, error))
    return CouldNotWrite(error);

  const char* refused = Describe(result.outcome);
  if (refused)
    std::cerr << "trimwell-cli: " << ForStderr(shown) << ": " << refused
              << (result.error.empty() ? "" : ": " + ForStderr(result.error))
              << "; passed through unchanged\n";
  if (options.verbose)
    std::cerr << ForStderr(shown) << ": " << result.size << " -> "
              << (shorter ? result.newSize : result.size) << " bytes, "
              << ForStderr(Outcome(result)) << "\n";
  if (!options.quiet)
    std::cerr << WithNewlines(
                     CompressionReportText(result.size, shorter ? result.newSize : result.size))
              << "\n";
  return refused ? kExitFailed : 0;
}

}  // namespace trimwell::cli
