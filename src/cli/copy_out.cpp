#include "cli/copy_out.h"

#include <atomic>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "cli/leftover_report.h"
#include "cli/terminal_text.h"
#include "core/batch.h"
#include "core/compress_copy.h"
#include "platform/base/interrupts.h"
#include "platform/files/files.h"
#include "platform/files/output_folder.h"

namespace trimwell::cli {
namespace {

constexpr int kExitFailures = 1;
constexpr int kExitUsage = 2;

int Refuse(const std::string& why) {
  std::cerr << "trimwell-cli: " << ForStderr(why) << "\n";
  return kExitUsage;
}

struct CopyDone {
  bool ready = false;
  CompressResult result;
};

// The copies of `entries` in the output folder `outputDir` (as the engine
// names it; `shownDir` as given), as entries of their own, for the sweep of
// the temporaries that killed runs left among them.
std::vector<BatchEntry> CopiesOf(const std::vector<BatchEntry>& entries,
                                 const std::string& outputDir, const std::string& shownDir) {
  std::vector<BatchEntry> copies;
  std::string folder = outputDir;
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  for (const BatchEntry& entry : entries) {
    std::string path = folder + entry.copyName;
    for (size_t i = folder.size(); i < path.size(); ++i)
      if (path[i] == '/') path[i] = '\\';
    copies.push_back({nullptr, std::move(path), ShownCopy(shownDir, entry.copyName), {}});
  }
  return copies;
}

// Copies the entries on `jobs` threads; the window hears of them in list
// order. Once a signal comes no further file is started. Gives how many
// temporaries of killed runs stay among the copies.
int CopyAll(TerminalWindow& window, const std::vector<BatchEntry>& entries,
            platform::OutputFolder& out, int jobs, const CompressOptions& compress,
            const std::vector<BatchEntry>& copies, bool quiet) {
  std::vector<CopyDone> done(entries.size());
  std::mutex mutex;
  std::condition_variable changed;
  std::atomic<size_t> next{0};
  size_t workersDone = 0;  // guarded by mutex
  auto work = [&] {
    for (size_t i; !window.Interrupted() && (i = next++) < entries.size();) {
      CompressResult result = CompressToCopy(entries[i].path(), out, entries[i].copyName,
                                             window.EntryOptions(static_cast<int>(i), compress));
      {
        std::lock_guard lock(mutex);
        done[i] = {true, std::move(result)};
      }
      changed.notify_all();
    }
    {
      std::lock_guard lock(mutex);
      ++workersDone;
    }
    changed.notify_all();
  };
  size_t started = 0;  // workers, and this thread when it had to work as one
  std::vector<std::jthread> workers;
  try {
    while (workers.size() < std::min(static_cast<size_t>(std::max(jobs, 1)), entries.size())) {
      workers.emplace_back(work);
      ++started;
    }
  } catch (const std::system_error&) {
    // No thread to be had: go on with fewer, or in this thread alone.
    if (workers.empty() && !entries.empty()) {
      started = 1;
      work();
    }
  }
  BatchTotals sums;
  for (size_t i = 0; i < entries.size(); ++i) {
    CompressResult result;
    {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return done[i].ready || workersDone == started; });
      if (!done[i].ready) continue;  // not started: a signal came
      result = std::move(done[i].result);
    }
    // A copy that failed counts its file as it is: nothing was saved.
    bool failed = IsFailure(result.outcome) || result.outcome == CompressOutcome::Interrupted;
    int64_t after = failed ? result.size : result.newSize;
    if (result.outcome != CompressOutcome::Interrupted) {
      sums.oldTotal += result.size;
      sums.newTotal += after;
    }
    window.FileDone(static_cast<int>(i), entries[i].path(), result, result.size, after);
  }
  // A killed run leaves its temporaries among the copies, as a run that
  // rewrites leaves them beside its files: they are swept the same way.
  int leftovers = SweepAndTell(copies, true, quiet, false);
  window.ShowReport(kReportTitle, CompressionReportText(sums.oldTotal, sums.newTotal));
  return leftovers;
}

}  // namespace

int CopyOut(const Options& options, const std::string& outputDir, std::vector<BatchEntry> entries,
            const std::vector<std::string>& searched, int unread) {
  platform::OutputFolder out;
  platform::IoError ioError;
  if (!out.Open(outputDir, ioError))
    return Refuse("--output-dir " + options.outputDir + ": " + ioError.message);
  for (const std::string& folder : searched) {
    platform::FileStamp stamp;
    if (platform::LookUpFile(folder, stamp) && out.LiesWithin(stamp))
      return Refuse("--output-dir " + options.outputDir +
                    " lies inside a folder searched; its copies would be found as files to "
                    "compact");
  }
  std::string error;
  if (!PlanCopies(entries, options.outputDir, error)) return Refuse(error);
  std::set<std::pair<uint64_t, uint64_t>> sources;
  for (const BatchEntry& entry : entries) {
    platform::FileStamp source;
    if (platform::LookUpFile(entry.path(), source)) sources.insert({source.device, source.inode});
  }
  for (const BatchEntry& entry : entries) {
    platform::FileStamp there;
    if (out.LookUp(entry.copyName, there) && sources.count({there.device, there.inode}))
      return Refuse("--output-dir: the copy of " + entry.display() +
                    " would replace a file read (" + ShownCopy(options.outputDir, entry.copyName) +
                    ")");
  }
  if (!out.Make(ioError)) {
    std::cerr << "trimwell-cli: --output-dir " << ForStderr(options.outputDir) << ": "
              << ForStderr(ioError.message) << "\n";
    return kExitFailures;
  }

  TerminalSettings settings;
  settings.assumeYes = true;  // the files read are never written: nothing to confirm
  settings.quiet = options.quiet;
  settings.verbose = options.verbose;
  settings.copies = true;
  TerminalWindow window(entries, settings);
  window.Confirm(kConfirmationTitle, kCompressQuestion);  // takes the signals from here on
  CompressOptions compress;
  compress.keepBlocks = options.keepPre;
  compress.lineEnds = options.lineEnds;
  compress.noticeBlocks = !options.keepPre && !options.quiet;
  int leftovers = CopyAll(window, entries, out, options.jobs, compress,
                          CopiesOf(entries, outputDir, options.outputDir), options.quiet);
  if (int signal = platform::PendingInterrupt()) return platform::InterruptExitStatus(signal);
  return window.failures() + unread + leftovers > 0 ? kExitFailures : 0;
}

}  // namespace trimwell::cli
