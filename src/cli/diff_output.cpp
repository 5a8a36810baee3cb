#include "cli/diff_output.h"

#include <iostream>

#include "cli/cli_options.h"
#include "cli/terminal_text.h"
#include "core/code_literals.h"
#include "core/unified_diff.h"
#include "platform/files/files.h"
#include "platform/search/dir_search.h"

namespace trimwell::cli {

std::string WhyPatchWillNotApply(const std::string& shown, const std::string& path) {
  if (!shown.empty() && shown[0] == '/') return "an absolute path";
  // A path trimwell-cli reads as Windows-style: patch would take the "\"
  // and the drive letter as part of a name.
  if (LooksWindowsStyle(shown)) return "a Windows-style path";
  for (size_t start = 0; start <= shown.size();) {
    size_t end = shown.find('/', start);
    if (end == std::string::npos) end = shown.size();
    if (shown.compare(start, end - start, "..") == 0) return "a path with ..";
    start = end + 1;
  }
  // patch replaces a regular file only; a link it refuses.
  platform::TSearchRec entry;
  if (platform::LookUpEntry(path, platform::faAnyFile, entry) != 0) return "not found";
  if (entry.FindData.IsLink) return "a symbolic link";
  if (!(entry.Attr & platform::faArchive)) return "not a regular file";
  return {};
}

DiffWindow::DiffWindow(std::vector<BatchEntry> entries, const TerminalSettings& settings,
                       const CompressOptions& compress)
    : TerminalWindow(entries, settings), compress_(compress), quiet_(settings.quiet) {
  compress_.dryRun = true;
  compress_.noticeBlocks = false;
  for (const BatchEntry& entry : entries) shown_.push_back(entry.display());
}

void DiffWindow::FileDone(int index, const std::string& path, const CompressResult& result,
                          int64_t before, int64_t after) {
  if (result.outcome != CompressOutcome::WouldRewrite)
    return TerminalWindow::FileDone(index, path, result, before, after);
  // The run read the file under the rewrite's rules but keeps no text: the
  // file is read again the same way, and the diff is of the text it holds
  // now. Should that no longer be one to rewrite, its new outcome is told.
  std::string bytes, compacted;
  CompressResult now;
  {
    platform::FileRewrite file;
    platform::IoError error;
    if (file.Read(path, bytes, kLargestRewritable, error)) {
      now = CompressText(bytes, compacted, EntryOptions(index, compress_), SourceKindOf(path));
    } else {
      now.outcome = CompressOutcome::NotReadable;
      now.size = result.size;
      now.error = error.message;
    }
  }
  TerminalWindow::FileDone(index, path, now, before, after);
  if (now.outcome != CompressOutcome::WouldRewrite) return;

  const std::string& shown = shown_[static_cast<size_t>(index)];
  platform::IoError error;
  if (!outputFailed_ &&
      !platform::WriteStandardOutput(UnifiedDiff(bytes, compacted, shown), error)) {
    outputFailed_ = true;
    AddFailure();
    std::cerr << "trimwell-cli: could not write to standard output: " << ForStderr(error.message)
              << "\n";
  }
  if (std::string why = WhyPatchWillNotApply(shown, path); !why.empty() && !quiet_)
    std::cerr << "trimwell-cli: " << ForStderr(shown)
              << ": patch -p0 will not apply this file's diff: " << why << "\n";
}

}  // namespace trimwell::cli
