#include "cli/terminal_window.h"

#include <signal.h>
#include <unistd.h>

#include <iostream>

#include "cli/terminal_text.h"
#include "platform/interrupts.h"

namespace trimwell::cli {
namespace {

std::string WithNewlines(std::string text) {
  for (char& c : text)
    if (c == '\r') c = '\n';
  return text;
}

std::string Megabytes(double bytes) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f MB", bytes / 1e6);
  return buf;
}

const char* Describe(CompressOutcome outcome) {
  switch (outcome) {
    case CompressOutcome::NotReadable:
      return "could not read";
    case CompressOutcome::NotWritable:
    case CompressOutcome::ReplaceFailed:
      return "could not replace";
    case CompressOutcome::HoldsNul:
      return "skipped: holds a NUL byte (binary or 16-bit text)";
    case CompressOutcome::TooLarge:
      return "skipped: 2 GiB or larger";
    case CompressOutcome::HardLinked:
      return "skipped";
    case CompressOutcome::Interrupted:
      return "interrupted; left as it was";
    default:
      return nullptr;
  }
}

const char* SignalName(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "a signal";
  }
}

}  // namespace

TerminalWindow::TerminalWindow(std::vector<BatchEntry> entries, bool assumeYes, bool dryRun,
                               bool quiet)
    : entries_(std::move(entries)),
      assumeYes_(assumeYes),
      dryRun_(dryRun),
      quiet_(quiet),
      showBar_(!quiet && isatty(STDERR_FILENO)),
      start_(std::chrono::steady_clock::now()),
      lastDraw_() {}

bool TerminalWindow::Entry(int index, std::string& path) {
  if (index < 0 || index >= EntryCount()) return false;
  path = entries_[static_cast<size_t>(index)].path;
  return true;
}

bool TerminalWindow::Confirm(const std::string&, const std::string& text) {
  // A dry run damages nothing, so it needs no confirmation.
  bool yes = assumeYes_ || dryRun_;
  if (!yes) {
    if (!isatty(STDIN_FILENO)) {
      refusedUnasked_ = true;
      return false;
    }
    std::cerr << WithNewlines(text) << "\nCompress " << entries_.size() << " file(s)? [y/N] "
              << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer)) return false;
    yes = !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
    start_ = std::chrono::steady_clock::now();
  }
  // From here on files are written: a signal to stop lets the file in hand
  // be finished or undone, and the run report what it did. Until here (a
  // search, the question) it ends the program at once, as nothing changed.
  if (yes) platform::InstallInterruptHandlers();
  return yes;
}

bool TerminalWindow::Interrupted() {
  return platform::PendingInterrupt() != 0;
}

void TerminalWindow::ShowReport(const std::string&, const std::string& text) {
  if (showBar_) DrawBar(true);
  if (int signal = platform::PendingInterrupt())
    std::cerr << "trimwell-cli: interrupted by " << SignalName(signal) << " after " << done_
              << " of " << entries_.size() << " files\n";
  if (quiet_) return;
  std::cout << WithNewlines(text) << "\n" << std::flush;
  if (dryRun_) std::cerr << "Dry run: no file was changed.\n";
}

// Temporary files that killed runs left beside a file go, when they provably
// hold nothing but Trimwell's new text; the others are told, also with
// --quiet, as only the user can tell what they hold.
void TerminalWindow::SweepBeside(int index, const std::string& path) {
  const std::string& shown = entries_[static_cast<size_t>(index)].display;
  size_t cut = shown.find_last_of("/\\");
  std::string folder = cut == std::string::npos ? "" : shown.substr(0, cut + 1);
  for (const platform::LeftTemporary& left : sweep_.Sweep(path)) {
    if (showBar_) std::cerr << "\r\033[K";
    std::cerr << ForStderr(folder + left.name) << ": " << left.why << "\n";
  }
}

void TerminalWindow::FileDone(int index, const std::string& path, const CompressResult& result,
                              int64_t, int64_t) {
  if (!dryRun_) SweepBeside(index, path);
  ++done_;
  bytes_ += result.size;
  if (const char* what = Describe(result.outcome)) {
    bool failure = IsFailure(result.outcome);
    if (failure) ++failures_;
    if (failure || !quiet_) {
      if (showBar_) std::cerr << "\r\033[K";
      std::cerr << ForStderr(entries_[static_cast<size_t>(index)].display) << ": " << what;
      if (!result.error.empty()) std::cerr << ": " << ForStderr(result.error);
      std::cerr << "\n";
    }
  } else if (result.withoutLease && !quiet_) {
    if (showBar_) std::cerr << "\r\033[K";
    std::cerr << ForStderr(entries_[static_cast<size_t>(index)].display)
              << ": rewritten without a lease (none on this file system): another program's "
                 "writes were checked for only before the swap\n";
  }
  if (showBar_) DrawBar(false);
}

void TerminalWindow::DrawBar(bool final) {
  auto now = std::chrono::steady_clock::now();
  if (!final && now - lastDraw_ < std::chrono::milliseconds(100)) return;
  lastDraw_ = now;
  constexpr int kWidth = 30;
  int total = EntryCount();
  int filled = total ? static_cast<int>(static_cast<int64_t>(done_) * kWidth / total) : kWidth;
  double seconds = std::chrono::duration<double>(now - start_).count();
  std::string bar(static_cast<size_t>(filled), '#');
  bar.resize(kWidth, '.');
  std::cerr << "\r\033[K[" << bar << "] " << done_ << "/" << total << " files  "
            << Megabytes(static_cast<double>(bytes_)) << "  "
            << Megabytes(seconds > 0 ? static_cast<double>(bytes_) / seconds : 0) << "/s";
  if (final) std::cerr << "\n";
  std::cerr << std::flush;
}

}  // namespace trimwell::cli
