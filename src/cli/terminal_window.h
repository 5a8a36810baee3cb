// The batch run's window on a terminal: the list is the command line's files,
// the question is asked on the terminal, progress is a bar on standard error.
#pragma once

#include <chrono>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/batch.h"
#include "core/outcome_text.h"

namespace trimwell::cli {

// A searched folder's two texts, each ending with its separator, which its
// matches share: a batch of a big tree holds each folder's text once.
struct BatchFolder {
  std::string path;     // Windows-style
  std::string display;  // as shown
};

struct BatchEntry {
  // The file's Windows-style path, what the engine opens.
  std::string path() const { return folder ? folder->path + name : name; }
  // The file as the user wrote it.
  std::string display() const { return folder ? folder->display + name : shown; }

  std::shared_ptr<const BatchFolder> folder;  // of a match; null for a file named directly
  std::string name;                           // in `folder`; the whole path of a named file
  std::string shown;                          // how a named file is shown
  // Where --output-dir puts its copy ("sub/a.html"): its path below the
  // folder searched, or its own name when named directly or in a list.
  std::string copyName;
  // --keep-pre and --line-ends for this file, as the command line or the
  // project's files (project_config.h) chose them.
  bool keepPre = false;
  LineEndChoice lineEnds = LineEndChoice::CrLf;
};

// The report's text with a line break for each lone CR.
std::string WithNewlines(std::string text);
// What happened to a file copied by --output-dir, as --verbose tells it.
std::string CopyOutcome(const CompressResult& result);

// What the command line asks of the run's output.
struct TerminalSettings {
  bool assumeYes = false;  // --yes: no question
  bool dryRun = false;     // nothing is written (--dry-run or --check)
  bool quiet = false;      // errors only
  bool verbose = false;    // a line per file after the run, before the report
  bool check = false;      // the files that would be rewritten instead of the report
  bool copies = false;     // --output-dir: files are copied; the files read stay as they are
  bool diff = false;       // with check: a diff of them is printed instead (diff_output.h); no bar
  // Standard input held the list (--list -): the question is asked on the
  // terminal the run was started from.
  bool inputTaken = false;
};

class TerminalWindow : public BatchWindow, private ProgressSink {
 public:
  TerminalWindow(std::vector<BatchEntry> entries, const TerminalSettings& settings);

  int EntryCount() override { return static_cast<int>(entries_.size()); }
  bool Entry(int index, std::string& path) override;
  void SetItemIndex(int) override {}
  void SetStatus(const std::string&) override {}
  ProgressSink& Progress() override { return *this; }
  void ProcessMessages() override {}
  CompressOptions EntryOptions(int index, const CompressOptions& run) override;
  bool Confirm(const std::string& title, const std::string& text) override;
  void ShowReport(const std::string& title, const std::string& text) override;
  void FileDone(int index, const std::string& path, const CompressResult& result, int64_t before,
                int64_t after) override;
  // Ctrl-C, SIGTERM or SIGHUP came once the run was confirmed.
  bool Interrupted() override;

  // Files that could not be read or replaced, and folders that could not be
  // flushed after files in them were.
  int failures() const { return failures_; }
  // Files that a dry run found it would rewrite.
  int wouldRewrite() const { return static_cast<int>(wouldRewrite_.size()); }
  // Temporary files that killed runs left beside the files done, and that
  // stay (told before the report).
  int leftovers() const { return leftovers_; }
  // The question could not be asked: standard input is no terminal, or it
  // held the list and there is no terminal to ask on. Why, in a few words.
  bool refusedUnasked() const { return !whyUnasked_.empty(); }
  const std::string& whyUnasked() const { return whyUnasked_; }

 protected:
  // A failure that the window did not see in a file's result.
  void AddFailure() { ++failures_; }

 private:
  void SetMaximum(int) override {}
  void SetPosition(int) override {}
  void DrawBar(bool final);
  void FolderNotFlushed(const std::string& path, const std::string& shown, const std::string& why);
  void ClearBar();

  std::vector<BatchEntry> entries_;
  TerminalSettings settings_;
  bool showBar_;
  int failures_ = 0;
  std::vector<std::string> perFile_;       // --verbose lines, in list order
  std::vector<std::string> wouldRewrite_;  // shown paths, in list order
  int lostBlocks_ = 0;                     // files rewritten that lost indentation inside a block
  std::string whyUnasked_;
  std::vector<BatchEntry> doneEntries_;  // swept beside before the report
  int leftovers_ = 0;
  std::set<std::string> unflushedFolders_;  // told already
  int done_ = 0;
  int processed_ = 0;  // done, and not left as they were because of a signal
  int64_t bytes_ = 0;
  std::chrono::steady_clock::time_point start_, lastDraw_;
};

}  // namespace trimwell::cli
