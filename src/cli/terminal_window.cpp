#include "cli/terminal_window.h"

#include <signal.h>
#include <unistd.h>

#include <iostream>

#include "cli/leftover_report.h"
#include "cli/terminal_text.h"
#include "platform/base/controlling_terminal.h"
#include "platform/base/interrupts.h"

namespace trimwell::cli {
namespace {

std::string Megabytes(double bytes) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f MB", bytes / 1e6);
  return buf;
}

constexpr const char* kTerminalQuestion =
    "Type y and Enter if you are sure all files you want to compress are HTML based "
    "files\n(HTML, ASP, PHP, etc.). A non-HTML file (Image Files, Word Documents, etc.) will be "
    "damaged.";

}  // namespace

std::string WithNewlines(std::string text) {
  for (char& c : text)
    if (c == '\r') c = '\n';
  return text;
}

std::string CopyOutcome(const CompressResult& result) {
  switch (result.outcome) {
    case CompressOutcome::Rewritten:
      return "copied, compacted";
    case CompressOutcome::NotShorter:
      return "copied as it is: not shorter";
    case CompressOutcome::NoLines:
      return "copied as it is: empty";
    case CompressOutcome::HoldsNul:
      return "copied as it is: holds a NUL byte (binary or 16-bit text)";
    case CompressOutcome::HoldsShift:
      return "copied as it is: holds ISO-2022 escape or shift bytes";
    case CompressOutcome::TooLarge:
      return "copied as it is: 2 GiB or larger";
    case CompressOutcome::ReplaceFailed:
      return "failed: could not write its copy: " + result.error;
    default:
      return Outcome(result);
  }
}

namespace {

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

// Said right before a stop that met a read that did not return ends the run
// at once, without its report.
void TellStoppedAtOnce(int signal) {
  std::string text = std::string(StderrTakesCursorCodes() ? "\r\033[K" : "") +
                     "trimwell-cli: interrupted by " + SignalName(signal) +
                     " while a file was being read; stopped at once: the files not yet "
                     "rewritten keep their old bytes\n";
  if (write(STDERR_FILENO, text.data(), text.size()) < 0) return;
}

}  // namespace

TerminalWindow::TerminalWindow(std::vector<BatchEntry> entries, const TerminalSettings& settings)
    : entries_(std::move(entries)),
      settings_(settings),
      // A diff on the terminal would be torn by the bar's redraws.
      showBar_(!settings.quiet && !settings.diff && StderrTakesCursorCodes()),
      start_(std::chrono::steady_clock::now()),
      lastDraw_() {}

bool TerminalWindow::Entry(int index, std::string& path) {
  if (index < 0 || index >= EntryCount()) return false;
  path = entries_[static_cast<size_t>(index)].path();
  return true;
}

CompressOptions TerminalWindow::EntryOptions(int index, const CompressOptions& run) {
  CompressOptions options = run;
  if (index < 0 || index >= EntryCount()) return options;
  const BatchEntry& entry = entries_[static_cast<size_t>(index)];
  options.keepBlocks = entry.keepPre;
  options.lineEnds = entry.lineEnds;
  options.noticeBlocks = run.noticeBlocks && !entry.keepPre;
  return options;
}

// The window's question asks for a click; on a terminal the answer is typed.
bool TerminalWindow::Confirm(const std::string&, const std::string&) {
  // A dry run damages nothing, so it needs no confirmation.
  bool yes = settings_.assumeYes || settings_.dryRun;
  if (!yes) {
    std::string question = std::string(kTerminalQuestion) + "\nCompress " +
                           std::to_string(entries_.size()) + " file(s)? [y/N] ";
    std::string answer;
    if (settings_.inputTaken) {
      // Standard input held the list: the answer is read from the terminal
      // the run was started from, as rm -i and xargs -p do.
      platform::IoError error;
      if (!platform::AskControllingTerminal(question, answer, error)) {
        if (error.code != 0)
          whyUnasked_ = "standard input held the list, and there is no terminal to ask on (" +
                        error.message + ")";
        return false;
      }
    } else {
      if (!isatty(STDIN_FILENO)) {
        whyUnasked_ = "standard input is not a terminal";
        return false;
      }
      std::cerr << question << std::flush;
      if (!std::getline(std::cin, answer)) return false;
    }
    yes = !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
    start_ = std::chrono::steady_clock::now();
  }
  // From here on files are written: a signal to stop lets the file in hand
  // be finished or undone, and the run report what it did. Until here (a
  // search, the question) it ends the program at once, as nothing changed.
  if (yes) {
    platform::InstallInterruptHandlers();
    platform::SetStopNotice(TellStoppedAtOnce);
  }
  return yes;
}

bool TerminalWindow::Interrupted() {
  return platform::PendingInterrupt() != 0;
}

void TerminalWindow::ShowReport(const std::string&, const std::string& text) {
  // Once the run's own temporaries are gone, those of killed runs beside the
  // files done are swept; a run that writes nothing only tells of them.
  // Copies leave the files read, and the folders they lie in, as they are.
  if (!settings_.copies)
    leftovers_ = SweepAndTell(doneEntries_, !settings_.dryRun, settings_.quiet, showBar_);
  if (showBar_) DrawBar(true);
  if (int signal = platform::PendingInterrupt())
    std::cerr << "trimwell-cli: interrupted by " << SignalName(signal) << " after " << processed_
              << " of " << entries_.size() << " files\n";
  if (settings_.quiet) return;
  if (settings_.check) {
    if (settings_.diff) return;
    for (const std::string& shown : wouldRewrite_) std::cout << ForStdout(shown) << "\n";
    std::cout << std::flush;
    return;
  }
  for (const std::string& line : perFile_) std::cout << line << "\n";
  std::cout << WithNewlines(text) << "\n" << std::flush;
  if (settings_.dryRun) std::cerr << "trimwell-cli: dry run: no file was changed.\n";
  // A dry run named these files one by one; a real run counts them once.
  if (lostBlocks_ > 0)
    std::cerr << "trimwell-cli: " << lostBlocks_ << (lostBlocks_ == 1 ? " file" : " files")
              << " lost whitespace that is content (inside <pre>, <textarea>, heredocs or "
                 "multi-line PHP and JavaScript strings, or printed after ?>); --keep-pre keeps "
                 "it\n";
}

// A folder whose flush failed after files in it were replaced is a failure
// of its own, told once: the files hold their new text, but a power cut could
// still bring their old names back.
void TerminalWindow::FolderNotFlushed(const std::string& path, const std::string& shown,
                                      const std::string& why) {
  size_t cut = path.find_last_of('\\');
  if (!unflushedFolders_.insert(path.substr(0, cut == std::string::npos ? 0 : cut)).second) return;
  ++failures_;
  size_t shownCut = shown.find_last_of("/\\");
  std::string folder = shownCut == std::string::npos ? "." : shown.substr(0, shownCut + 1);
  ClearBar();
  std::cerr << "trimwell-cli: " << ForStderr(folder) << ": " << ForStderr(why)
            << "; the files rewritten in it may have their old text back after a power cut\n";
}

void TerminalWindow::ClearBar() {
  if (showBar_) std::cerr << "\r\033[K";
}

void TerminalWindow::FileDone(int index, const std::string& path, const CompressResult& result,
                              int64_t /*before*/, int64_t /*after*/) {
  doneEntries_.push_back(entries_[static_cast<size_t>(index)]);
  ++done_;
  if (result.outcome != CompressOutcome::Interrupted) ++processed_;
  bytes_ += result.size;
  const std::string shown = entries_[static_cast<size_t>(index)].display();
  if (result.outcome == CompressOutcome::WouldRewrite) wouldRewrite_.push_back(shown);
  if (result.outcome == CompressOutcome::Rewritten && result.losesBlock != BlockKind::None)
    ++lostBlocks_;
  // The sizes the file had and has, also where the report counts 0 for it
  // (a file that cannot be opened for writing).
  if (settings_.verbose) {
    bool sizeOfCopy = settings_.copies && !IsFailure(result.outcome);
    int64_t shownAfter = result.outcome == CompressOutcome::WouldRewrite || sizeOfCopy
                             ? result.newSize
                             : FileSizeOnDisk(path);
    perFile_.push_back(
        FileOutcomeLine(ForStdout(shown), result.size, shownAfter,
                        ForStdout(settings_.copies ? CopyOutcome(result) : Outcome(result))));
  }
  // A copy is made of every file read, compacted or not: only failures are told.
  if (settings_.copies && !IsFailure(result.outcome) &&
      result.outcome != CompressOutcome::Interrupted) {
    if (showBar_) DrawBar(false);
    return;
  }
  if (!result.folderError.empty()) FolderNotFlushed(path, shown, result.folderError);
  if (const char* what = Describe(result.outcome)) {
    // A check fails on every file it cannot vouch for, also one a run skips
    // (hard links); a read-only file is left alone by rule, in every mode.
    bool failure =
        !result.readOnly && (settings_.check ? IsCheckTrouble(result) : IsFailure(result.outcome));
    if (result.readOnly) what = "skipped";
    if (settings_.copies && result.outcome == CompressOutcome::ReplaceFailed)
      what = "could not write its copy";
    if (failure) ++failures_;
    if (failure || !settings_.quiet) {
      ClearBar();
      std::cerr << "trimwell-cli: " << ForStderr(shown) << ": " << what;
      if (!result.error.empty()) std::cerr << ": " << ForStderr(result.error);
      std::cerr << "\n";
    }
  } else if (result.withoutLease && !settings_.quiet) {
    ClearBar();
    std::cerr << "trimwell-cli: " << ForStderr(shown)
              << ": rewritten without a lease (none on this file system): another program's "
                 "writes were checked for only before the swap\n";
  } else if (result.losesBlock != BlockKind::None && !settings_.verbose && !settings_.quiet &&
             result.outcome == CompressOutcome::WouldRewrite) {
    ClearBar();
    std::cerr << "trimwell-cli: " << ForStderr(shown) << ": " << LostLayoutName(result.losesBlock)
              << " will be lost (--keep-pre keeps it)\n";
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
