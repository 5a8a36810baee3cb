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
constexpr int kExitWouldRewrite = 1;
constexpr int kExitCheckTrouble = 2;

int CouldNotWrite(const platform::IoError& error) {
  std::cerr << "trimwell-cli: could not write to standard output: " << ForStderr(error.message)
            << "\n";
  return kExitFailed;
}

// 1204 as "1,204".
std::string WithThousands(int64_t n) {
  std::string digits = std::to_string(n);
  for (int at = static_cast<int>(digits.size()) - 3; at > (digits[0] == '-' ? 1 : 0); at -= 3)
    digits.insert(static_cast<size_t>(at), ",");
  return digits;
}

// --check -: whether the text would be compacted, and by how much. Input
// never compacted by rule (a NUL byte, ISO-2022 text, 2 GiB or more) is no
// trouble, as with --check on files.
int CheckStandardInput(const Options& options, const CompressOptions& compress,
                       const std::string& shown) {
  std::string input;
  platform::IoError error;
  CompressResult result;
  if (!platform::ReadStandardInput(input, kLargestRewritable, error)) {
    if (error.code != EFBIG) {
      std::cerr << "trimwell-cli: " << ForStderr(shown)
                << ": could not read: " << ForStderr(error.message) << "\n";
      return kExitCheckTrouble;
    }
    result.outcome = CompressOutcome::TooLarge;
  } else {
    CompressOptions dry = compress;
    dry.dryRun = true;
    std::string compacted;
    result = CompressText(input, compacted, dry);
  }
  if (result.outcome == CompressOutcome::WouldRewrite) {
    if (!options.quiet) {
      int64_t saved = result.size - result.newSize;
      std::cout << ForStdout(shown) << ": would be " << WithThousands(saved)
                << (saved == 1 ? " byte" : " bytes") << " shorter" << std::endl;
    }
    return kExitWouldRewrite;
  }
  if (const char* skipped = Describe(result.outcome); skipped && !options.quiet)
    std::cerr << "trimwell-cli: " << ForStderr(shown) << ": " << skipped << "\n";
  return 0;
}

}  // namespace

int FilterStandardInput(const Options& options, const CompressOptions& compressChosen) {
  const std::string shown = options.stdinName.empty() ? "standard input" : options.stdinName;
  if (options.check) return CheckStandardInput(options, compressChosen, shown);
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

  CompressOptions compress = compressChosen;
  compress.noticeBlocks = !compress.keepBlocks && options.verbose;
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
  // A filter in an editor or a build step runs on every save: quiet unless asked.
  if (options.verbose)
    std::cerr << WithNewlines(
                     CompressionReportText(result.size, shorter ? result.newSize : result.size))
              << "\n";
  return refused ? kExitFailed : 0;
}

}  // namespace trimwell::cli
