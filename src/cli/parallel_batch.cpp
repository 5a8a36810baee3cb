#include "cli/parallel_batch.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "platform/drives/paths.h"
#include "platform/files/files.h"
#include "platform/files/rewrite_group.h"

namespace trimwell::cli {
namespace {

// Hands out bytes up to a limit, in the order asked, so that a large file
// is not overtaken forever. A request above the limit takes all of it.
class ByteBudget {
 public:
  explicit ByteBudget(int64_t limit) : limit_(limit) {}

  int64_t Reserve(int64_t bytes) {
    bytes = std::clamp<int64_t>(bytes, 0, limit_);
    std::unique_lock lock(mutex_);
    uint64_t ticket = nextTicket_++;
    changed_.wait(lock, [&] { return ticket == serving_ && used_ + bytes <= limit_; });
    used_ += bytes;
    ++serving_;
    changed_.notify_all();
    return bytes;
  }

  void Release(int64_t bytes) {
    {
      std::lock_guard lock(mutex_);
      used_ -= bytes;
    }
    changed_.notify_all();
  }

 private:
  const int64_t limit_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int64_t used_ = 0;
  uint64_t nextTicket_ = 0, serving_ = 0;
};

// Workers show no progress; the main thread shows whole files done.
class NoProgress : public ProgressSink {
  void SetMaximum(int) override {}
  void SetPosition(int) override {}
};

// The entries that name one file, in list order, and its size when grouped.
struct FileGroup {
  std::vector<int> entries;
  int64_t size = 0;
};

// Groups entries by the device and inode they reach, links followed; an entry
// that cannot be looked up is grouped by its path text.
std::vector<FileGroup> GroupByFile(const std::vector<std::string>& paths) {
  using Key = std::variant<std::pair<uint64_t, uint64_t>, std::string>;
  std::map<Key, size_t> groupOf;
  std::vector<FileGroup> groups;
  for (size_t i = 0; i < paths.size(); ++i) {
    Key key = paths[i];
    int64_t size = 0;
    platform::FileStamp file;
    if (platform::LookUpFile(paths[i], file)) {
      key = std::pair(file.device, file.inode);
      size = file.size;
    }
    auto [found, added] = groupOf.try_emplace(std::move(key), groups.size());
    if (added) groups.push_back({{}, size});
    groups[found->second].entries.push_back(static_cast<int>(i));
  }
  return groups;
}

struct EntryDone {
  bool ready = false;
  CompressResult result;
  int64_t before = 0, after = 0;
  std::exception_ptr error;
};

// An entry whose new text waits in a staged temporary for its group.
struct StagedEntry {
  int index = 0;
  EntryDone done;
  std::unique_ptr<platform::FileRewrite> file;
};

using Publish = std::function<void(int index, EntryDone&&)>;

constexpr size_t kFinishThreads = 4;

// Gathers staged entries into groups of up to `maxFiles` files or `maxBytes`
// of new text. The worker whose entry fills a group commits it (one flush for
// the lot, then each file's checked swap) while the others go on staging the
// next group. At most two groups' files are staged at a time, so that a
// crash leaves no more temporaries than that.
class GroupCommit {
 public:
  GroupCommit(size_t maxFiles, int64_t maxBytes, const CompressOptions& options,
              const std::vector<std::string>& paths, Publish publish)
      : maxFiles_(maxFiles),
        maxBytes_(maxBytes),
        options_(options),
        paths_(paths),
        publish_(std::move(publish)) {}

  // Room for one more staged file, before it is staged: waits while two
  // groups' worth are in flight.
  void Reserve() {
    std::unique_lock lock(mutex_);
    roomChanged_.wait(lock, [&] { return inFlight_ < 2 * maxFiles_; });
    ++inFlight_;
  }
  // The file reserved for was not staged after all.
  void Unreserve() {
    {
      std::lock_guard lock(mutex_);
      --inFlight_;
    }
    roomChanged_.notify_one();
  }

  // Adds a staged file, for which room was reserved.
  void Add(StagedEntry entry) {
    std::vector<StagedEntry> full;
    {
      std::lock_guard lock(mutex_);
      bytes_ += entry.done.result.newSize;
      open_.push_back(std::move(entry));
      if (open_.size() < maxFiles_ && bytes_ < maxBytes_ && !stopped_) return;
      full.swap(open_);
      bytes_ = 0;
    }
    Commit(full);
  }

  // Commits the group being filled, and from now on each file as it is
  // added: after a stop, a group could wait for good on a worker whose read
  // does not return, and its temporaries would keep the stop from ending the
  // run.
  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    Finish();
  }

  // Commits the group being filled, whatever its size.
  void Finish() {
    std::vector<StagedEntry> rest;
    {
      std::lock_guard lock(mutex_);
      rest.swap(open_);
      bytes_ = 0;
    }
    if (!rest.empty()) Commit(rest);
  }

 private:
  void Commit(std::vector<StagedEntry>& entries) {
    platform::RewriteGroup group;
    for (StagedEntry& e : entries) group.Add(*e.file);
    std::vector<platform::IoError> errors = group.Commit();
    // Closing a replaced file frees its old blocks, which waits for the
    // disk on some file systems: the files are finished on several threads.
    std::atomic<size_t> next{0};
    auto finish = [&] {
      for (size_t k; (k = next++) < entries.size();) {
        StagedEntry& e = entries[k];
        FinishStaged(e.done.result, *e.file, errors[k]);
        e.file.reset();  // its descriptors and lease go before the size is measured
        try {
          e.done.after =
              SizeAfterCompress(paths_[static_cast<size_t>(e.index)], e.done.result, options_);
        } catch (...) {
          e.done.error = std::current_exception();
        }
        publish_(e.index, std::move(e.done));
      }
    };
    {
      std::vector<std::jthread> helpers;
      try {
        while (helpers.size() + 1 < kFinishThreads) helpers.emplace_back(finish);
      } catch (const std::system_error&) {
        // fewer helpers, or none: this thread finishes the rest
      }
      finish();
    }
    {
      std::lock_guard lock(mutex_);
      inFlight_ -= entries.size();
    }
    roomChanged_.notify_all();
  }

  const size_t maxFiles_;
  const int64_t maxBytes_;
  const CompressOptions& options_;
  const std::vector<std::string>& paths_;
  Publish publish_;
  std::mutex mutex_;
  std::condition_variable roomChanged_;
  std::vector<StagedEntry> open_;  // guarded by mutex_
  int64_t bytes_ = 0;              // guarded by mutex_
  size_t inFlight_ = 0;            // reserved, staged or being committed; guarded by mutex_
  bool stopped_ = false;           // guarded by mutex_
};

// How many staged files a group may hold: a hundred or so, fewer when the
// descriptors that two groups keep open would not fit the process's limit.
size_t GroupFiles(int jobs) {
  long spare = platform::OpenFileLimit() - 64 - 8L * jobs;
  return static_cast<size_t>(
      std::clamp<long>(spare / platform::kDescriptorsPerStagedFile / 2, 1, kGroupFiles));
}

}  // namespace

bool CompressAllParallel(BatchWindow& window, int jobs, const CompressOptions& options) {
  if (jobs <= 1) return CompressAll(window, options);
  if (!window.Confirm(kConfirmationTitle, kCompressQuestion)) return false;

  std::vector<std::string> paths(static_cast<size_t>(window.EntryCount()));
  std::vector<CompressOptions> entryOptions(paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    window.Entry(static_cast<int>(i), paths[i]);
    entryOptions[i] = window.EntryOptions(static_cast<int>(i), options);
  }
  // The drive table is built on first use; build it before the workers read it.
  platform::Drives();
  // A fixed threshold keeps every buffer of 1 MiB or more in its own mapping,
  // handed back to the system when freed. Otherwise the threshold rises after
  // the first large free, and each worker's heap keeps the pages of the large
  // files it has seen, which defeats the budget.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  const std::vector<FileGroup> groups = GroupByFile(paths);

  std::vector<EntryDone> done(paths.size());
  std::mutex doneMutex;
  std::condition_variable doneChanged;
  std::atomic<size_t> nextGroup{0};
  ByteBudget budget(kMemoryBudget);

  size_t workersDone = 0;  // guarded by doneMutex
  auto publish = [&](int i, EntryDone&& entry) {
    entry.ready = true;
    {
      std::lock_guard lock(doneMutex);
      done[static_cast<size_t>(i)] = std::move(entry);
    }
    doneChanged.notify_all();
  };
  GroupCommit commit(GroupFiles(jobs), kGroupBytes, options, paths, publish);

  // Workers taking or working on a file group. The last one out commits the
  // group being filled, so that the run does not end in many small groups.
  std::atomic<int> busy{0};
  auto work = [&](std::stop_token stop) {
    NoProgress progress;
    // Once interrupted, no new file group is taken; the one in hand is
    // finished, and so is the commit group with the files staged so far.
    for (size_t g;; --busy) {
      ++busy;
      if (stop.stop_requested() || window.Interrupted() || (g = nextGroup++) >= groups.size()) {
        --busy;
        break;
      }
      int64_t reserved = budget.Reserve(2 * groups[g].size);
      // A file named by one entry joins a commit group. One named by several
      // is rewritten entry after entry, each flushed on its own, so that a
      // later entry sees what the earlier one left.
      bool alone = groups[g].entries.size() == 1;
      for (int i : groups[g].entries) {
        const std::string& path = paths[static_cast<size_t>(i)];
        const CompressOptions& fileOptions = entryOptions[static_cast<size_t>(i)];
        StagedEntry entry{i, {}, nullptr};
        bool staged = false;
        try {
          if (alone) {
            // Nothing happens between the measure before and the compaction
            // here, so the compaction's own measure serves as both.
            entry.file = std::make_unique<platform::FileRewrite>();
            commit.Reserve();
            entry.done.result = CompressAndStage(path, progress, fileOptions, *entry.file, staged);
            entry.done.before = entry.done.result.measured;
            if (!staged) commit.Unreserve();
          } else {
            entry.done.before = MeasureFileSize(path);
            entry.done.result = CompressAndSave(path, progress, fileOptions);
          }
          if (!staged) {
            entry.file.reset();
            entry.done.after = SizeAfterCompress(path, entry.done.result, options);
          }
        } catch (...) {
          entry.done.error = std::current_exception();
          staged = false;
        }
        if (!staged) {
          publish(i, std::move(entry.done));
          continue;
        }
        // The text is on its way to disk: its memory goes back to the budget.
        budget.Release(reserved);
        reserved = 0;
        commit.Add(std::move(entry));
      }
      budget.Release(reserved);
    }
    if (busy == 0) commit.Finish();
    {
      std::lock_guard lock(doneMutex);
      ++workersDone;
    }
    doneChanged.notify_all();
  };
  // Declared last: leaving early stops the workers after their current
  // file group and joins them before the state they use goes away.
  size_t started = 0;  // workers, and this thread when it had to work as one
  std::vector<std::jthread> workers;
  try {
    while (workers.size() < std::min(static_cast<size_t>(jobs), groups.size())) {
      workers.emplace_back(work);
      ++started;
    }
  } catch (const std::system_error&) {
    // No thread to be had (a limit on memory or processes): the run goes on
    // with the workers that started, or in this thread alone.
    if (workers.empty() && !groups.empty()) {
      started = 1;
      work(std::stop_token());
    }
  }

  // Entries are reported in list order. One that no worker will do (the run
  // was interrupted before its file was started) is left out of the report.
  BatchTotals sums;
  bool undone = false;
  for (size_t i = 0; i < paths.size(); ++i) {
    EntryDone entry;
    {
      std::unique_lock lock(doneMutex);
      while (!done[i].ready && workersDone != started) {
        // After a stop the files staged so far are undone at once, also
        // while a worker waits on a file that blocks and commits nothing.
        if (!undone && window.Interrupted()) {
          undone = true;
          lock.unlock();
          commit.Stop();
          lock.lock();
          continue;
        }
        doneChanged.wait_for(lock, std::chrono::milliseconds(50));
      }
      if (!done[i].ready) continue;
      entry = std::move(done[i]);
    }
    if (entry.error) std::rethrow_exception(entry.error);
    // A file left as it was because a signal came is not one of those done.
    if (entry.result.outcome != CompressOutcome::Interrupted) {
      sums.oldTotal += entry.before;
      sums.newTotal += entry.after;
    }
    window.SetItemIndex(static_cast<int>(i));
    window.SetStatus(std::to_string(i + 1) + "/" + std::to_string(paths.size()));
    window.FileDone(static_cast<int>(i), paths[i], entry.result, entry.before, entry.after);
  }
  window.SetStatus(kReadyStatus);
  window.Progress().SetPosition(0);
  window.ShowReport(kReportTitle, CompressionReportText(sums.oldTotal, sums.newTotal));
  return true;
}

}  // namespace trimwell::cli
