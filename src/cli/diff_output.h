// trimwell-cli --diff: a check run that prints, for each file a run would
// rewrite, the unified diff from its text to the compaction a run would
// write (core/unified_diff.h), on standard output in list order. Nothing is
// written to any file; the exit status is the check's.
#pragma once

#include <string>
#include <vector>

#include "cli/terminal_window.h"
#include "core/compress.h"

namespace trimwell::cli {

// Why patch -p0, run in the current folder, would not apply the diff of the
// file shown as `shown` (whose engine path is `path`): an absolute or
// Windows-style path, one that climbs with "..", a symbolic link or another
// kind of file patch refuses. Empty when it would apply.
std::string WhyPatchWillNotApply(const std::string& shown, const std::string& path);

class DiffWindow : public TerminalWindow {
 public:
  // `settings` must ask for a check with a diff; `compress` names the
  // compaction (--keep-pre, --line-ends) that a run would make.
  DiffWindow(std::vector<BatchEntry> entries, const TerminalSettings& settings,
             const CompressOptions& compress);

  void FileDone(int index, const std::string& path, const CompressResult& result, int64_t before,
                int64_t after) override;

 private:
  std::vector<std::string> shown_;  // each entry as the user wrote it
  CompressOptions compress_;
  bool quiet_;
  bool outputFailed_ = false;  // told once
};

}  // namespace trimwell::cli
