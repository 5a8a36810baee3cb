// The batch run's window on a terminal: the list is the command line's files,
// the question is asked on the terminal, progress is a bar on standard error.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/batch.h"
#include "platform/stale_temporaries.h"

namespace trimwell::cli {

struct BatchEntry {
  std::string path;     // Windows-style, what the engine opens
  std::string display;  // as the user wrote it
};

class TerminalWindow : public BatchWindow, private ProgressSink {
 public:
  TerminalWindow(std::vector<BatchEntry> entries, bool assumeYes, bool dryRun, bool quiet);

  int EntryCount() override { return static_cast<int>(entries_.size()); }
  bool Entry(int index, std::string& path) override;
  void SetItemIndex(int) override {}
  void SetStatus(const std::string&) override {}
  ProgressSink& Progress() override { return *this; }
  void ProcessMessages() override {}
  bool Confirm(const std::string& title, const std::string& text) override;
  void ShowReport(const std::string& title, const std::string& text) override;
  void FileDone(int index, const std::string& path, const CompressResult& result, int64_t before,
                int64_t after) override;
  // Ctrl-C, SIGTERM or SIGHUP came once the run was confirmed.
  bool Interrupted() override;

  // Files that could not be read or replaced.
  int failures() const { return failures_; }
  // The question could not be asked: standard input is no terminal.
  bool refusedUnasked() const { return refusedUnasked_; }

 private:
  void SetMaximum(int) override {}
  void SetPosition(int) override {}
  void DrawBar(bool final);
  void SweepBeside(int index, const std::string& path);

  std::vector<BatchEntry> entries_;
  bool assumeYes_, dryRun_, quiet_, showBar_;
  int failures_ = 0;
  bool refusedUnasked_ = false;
  platform::StaleTemporarySweep sweep_;
  int done_ = 0;
  int64_t bytes_ = 0;
  std::chrono::steady_clock::time_point start_, lastDraw_;
};

}  // namespace trimwell::cli
